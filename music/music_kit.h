// The music kit both programs play their songs with: an HSC player on an emulated OPL2,
// advanced by the 18.2 Hz timer tick, with the status block the screens read.
//
// Where the tick comes from:
//  - real time with sound output (--audio=device): the audio thread. Each 1/18.2 s of
//    output it delivers the machine's tick, so the music keeps its pace and goes on
//    while the program blocks (a child shell). Without a sound device SDL's silent
//    "dummy" driver calls back instead, and the ticks follow the clock.
//  - otherwise (virtual time, --audio=none, --audio=wav:FILE): the machine's wait
//    points. A WAV file then gets the samples up to each tick's machine time.
//
// The player writes the chip directly, not through ports 388h/389h: the port trace
// would drown in its hundreds of writes a second, and the audio thread must not use
// the program thread's port bus. The chip is still attached to the machine's OPL port,
// so a program's own OUTs to 388h/389h reach it.
#pragma once
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "music/audio_device.h"
#include "music/hsc_song.h"
#include "music/kit_status.h"
#include "music/opl_engines.h"
#include "music/opl_tap.h"
#include "music/sound_mixer.h"
#include "music/wav_writer.h"
#include "pc/machine.h"

namespace music {

struct AudioSetup {
  enum class Output { Device, None, Wav };
  Output output = Output::None;
  std::string wav_path;
  OplEngine engine = kDefaultEngine;
  int rate = 44100;
};

// From the --audio option: "device", "none" or "wav:FILE" (anything else: none).
AudioSetup AudioSetupFromOption(std::string_view audio);

class MusicKit;
// Writes the kit's AudioNotice, if any, as "PROGRAM: notice" on a line of its own.
void SayAudioNotice(const MusicKit& kit, std::string_view program, std::ostream& out);

// The kit's one-line banner.
std::string_view KitBanner();
// The kit's start-up: when the last of the program's arguments is exactly "/#", writes
// "- " and the banner as a line on out.
void KitStartUp(const std::vector<std::string>& args, std::ostream& out);

class MusicKit final : public pc::TickHandler {
 public:
  MusicKit(pc::Machine& machine, const AudioSetup& setup);
  // Stops the song and the sound output; the tick is unhooked, the chip detached.
  ~MusicKit() override;
  MusicKit(const MusicKit&) = delete;
  MusicKit& operator=(const MusicKit&) = delete;

  // Stops a song already playing, silences the card, starts the module at order
  // position 0, row 0 and hooks the tick. Returns at once. A module the player cannot
  // read plays nothing.
  void StartSong(SongModule module);
  // When playing: unhooks the tick and silences the card. Otherwise nothing.
  void StopSong();
  // The volume falls one step per tick, to silence after 63 ticks; playing goes on.
  void FadeOutSong();
  KitStatus ReadKitStatus() const;
  void ReadKitStatus(KitStatus& status) const { status = ReadKitStatus(); }

  // The tick: called by the machine (or, in real time, by the audio thread through it).
  void OnTick(pc::Nanos at) override;

  // Why sound output could not start ("" when it did); the kit then plays silently.
  const std::string& AudioError() const { return audio_error_; }
  // What to tell the user once, before the program starts, when the music they asked
  // for stays silent: no sound device (only SDL's silent driver), or AudioError(). ""
  // when it plays as asked, and always for --audio=none or virtual time.
  std::string AudioNotice() const;
  bool RealTimeOutput() const { return device_.IsOpen(); }
  bool Audible() const { return device_.Audible(); }

 private:
  class PortChip;
  void StopLocked();
  void SilenceStatusLocked();
  void TickLocked();
  void RenderUntilLocked(pc::Nanos at);
  void FillAudio(std::int16_t* frames, int count);
  void RenderLocked(std::int16_t* frames, int count);

  pc::Machine& machine_;
  AudioSetup setup_;
  mutable std::mutex mutex_;  // the tick (audio thread) against the program's calls
  std::unique_ptr<Copl> emulator_;
  OplTap tap_;
  HscSong song_;
  SoundMixer mixer_;
  std::unique_ptr<PortChip> port_chip_;
  KitStatus status_;
  bool playing_ = false;
  bool fading_ = false;
  std::uint32_t ticks_ = 0;

  // WAV output, rendered up to each tick's machine time.
  WavWriter wav_;
  std::uint64_t wav_frames_ = 0;
  std::vector<std::int16_t> scratch_;

  // Real-time output; the audio thread's position within the current tick.
  AudioDevice device_;
  std::uint64_t device_frames_ = 0;
  std::uint64_t device_ticks_ = 0;
  pc::Nanos next_clock_tick_ = 0;  // the silent driver's next tick
  std::string audio_error_;
};

}  // namespace music

// libs: vorla_music
// The music kit's costs: CPU seconds per minute of music for each OPL emulator (with
// the envelope correlation of its output against the cycle-accurate Nuked core), and
// the CPU use of a program idling in real time with the music on and off.
#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
#include <map>
#include <vector>

#include "music/hsc_song.h"
#include "music/music_kit.h"
#include "music/opl_engines.h"
#include "music/songs/built_in_songs.h"

namespace {

constexpr int kRate = 44100;
constexpr int kSeconds = 60;

// A busy module: nine channels, a note on every channel every other row, chords that
// move, speed 2; four patterns looping.
std::vector<std::uint8_t> BusySong() {
  constexpr std::size_t kOrders = 1536, kPatterns = 1587, kPattern = 1152;
  std::vector<std::uint8_t> image(kPatterns + 4 * kPattern, 0);
  for (int i = 0; i < 128; ++i) {
    const std::uint8_t ins[12] = {0x21, 0x01, static_cast<std::uint8_t>(i % 16), 0x14, 0xF3, 0xD4,
                                  0x46, 0x35, static_cast<std::uint8_t>(0x06 | (i & 1)), 0, 0, 0};
    for (int b = 0; b < 12; ++b) image[static_cast<std::size_t>(i * 12 + b)] = ins[b];
  }
  for (std::size_t i = 0; i < 51; ++i) image[kOrders + i] = 0xFF;
  const std::uint8_t orders[] = {0, 1, 2, 3, 0x80};
  for (std::size_t i = 0; i < sizeof orders; ++i) image[kOrders + i] = orders[i];
  for (int p = 0; p < 4; ++p) {
    for (int row = 0; row < 64; ++row) {
      for (int ch = 0; ch < 9; ++ch) {
        const std::size_t at = kPatterns + static_cast<std::size_t>(p) * kPattern +
                               static_cast<std::size_t>(row * 9 + ch) * 2;
        if ((row + ch) % 2 == 0) image[at] = static_cast<std::uint8_t>(25 + (p * 5 + row * 3 + ch * 4) % 48);
        if (row == 0 && ch == 0 && p == 0) image[at + 1] = 0xF1;
      }
    }
  }
  return image;
}

// Renders seconds of the song through an emulator the way the kit does: one player
// tick, then the samples up to the next.
std::vector<std::int16_t> Render(music::OplEngine engine, const std::vector<std::uint8_t>& song, int seconds) {
  std::unique_ptr<Copl> chip = music::MakeOplEmulator(engine, kRate);
  music::HscSong player(chip.get());
  player.Load(song);
  const std::size_t frames = static_cast<std::size_t>(kRate) * static_cast<std::size_t>(seconds);
  std::vector<std::int16_t> out(2 * frames);
  std::size_t done = 0;
  for (std::uint64_t tick = 1; done < frames; ++tick) {
    player.Tick();
    const auto until = static_cast<std::size_t>(
        std::min<std::uint64_t>(frames, tick * kRate * pc::kTickPeriod / pc::kNanosPerSecond));
    chip->update(out.data() + 2 * done, static_cast<int>(until - done));
    done = until;
  }
  return out;
}

// RMS of the left channel in 10 ms windows.
std::vector<double> Envelope(const std::vector<std::int16_t>& samples) {
  const std::size_t window = kRate / 100;
  std::vector<double> env;
  for (std::size_t start = 0; start + window <= samples.size() / 2; start += window) {
    double sum = 0;
    for (std::size_t i = start; i < start + window; ++i) sum += double(samples[2 * i]) * samples[2 * i];
    env.push_back(std::sqrt(sum / window));
  }
  return env;
}

double Correlation(const std::vector<double>& a, const std::vector<double>& b) {
  const std::size_t n = std::min(a.size(), b.size());
  double ma = 0, mb = 0;
  for (std::size_t i = 0; i < n; ++i) ma += a[i], mb += b[i];
  ma /= n, mb /= n;
  double sab = 0, saa = 0, sbb = 0;
  for (std::size_t i = 0; i < n; ++i) {
    sab += (a[i] - ma) * (b[i] - mb);
    saa += (a[i] - ma) * (a[i] - ma);
    sbb += (b[i] - mb) * (b[i] - mb);
  }
  return saa > 0 && sbb > 0 ? sab / std::sqrt(saa * sbb) : 0;
}

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void BM_EmulatorMinute(benchmark::State& state) {
  const auto engine = static_cast<music::OplEngine>(state.range(0));
  const std::vector<std::uint8_t> song = BusySong();
  std::vector<std::int16_t> out;
  for (auto _ : state) {
    out = Render(engine, song, kSeconds);
    benchmark::DoNotOptimize(out.data());
  }
  static const std::vector<double> reference = Envelope(Render(music::OplEngine::Nuked, song, 20));
  out.resize(2 * kRate * 20);
  state.counters["env_corr_vs_nuked"] = Correlation(Envelope(out), reference);
  state.SetLabel(std::string(music::EngineName(engine)) + ", CPU time = seconds per minute of music");
}
BENCHMARK(BM_EmulatorMinute)
    ->Arg(static_cast<int>(music::OplEngine::Nuked))
    ->Arg(static_cast<int>(music::OplEngine::Woody))
    ->Arg(static_cast<int>(music::OplEngine::Ken))
    ->Arg(static_cast<int>(music::OplEngine::Mame))
    ->Unit(benchmark::kSecond)
    ->Iterations(3);

// A program idling for 5 s of real time (the machine sleeping to each frame) with the
// kit's real-time output open on a sound device, so the music is synthesised as a
// listener hears it. SDL's disk driver stands in for a sound card (it takes the samples
// at the card's pace and writes them to /dev/null); "audible" says a device was used.
// Reports the whole process's CPU use.
void BM_IdleProcess(benchmark::State& state) {
  const bool music_on = state.range(0) != 0;
  setenv("SDL_AUDIODRIVER", "disk", 0);
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 0);
  double cpu = 0, wall = 0;
  for (auto _ : state) {
    pc::Machine machine(std::make_unique<pc::RealClock>());
    music::MusicKit kit(machine, music::AudioSetupFromOption("device"));
    const music::SongImage& song = music::ViewerSong(5);
    const std::vector<std::uint8_t> busy = BusySong();
    if (music_on) {
      if (song.size > 2739) {
        kit.StartSong(music::SongModule(song.data, song.size));
      } else {
        kit.StartSong(busy);  // the built-in songs are still placeholders
      }
    }
    const double cpu0 = CpuSeconds();
    const pc::Nanos t0 = machine.Now();
    machine.WaitMs(5000);
    cpu += CpuSeconds() - cpu0;
    wall += double(machine.Now() - t0) * 1e-9;
    state.counters["ticks"] = kit.ReadKitStatus().Ticks();
    state.counters["audible"] = kit.Audible();
  }
  state.counters["cpu_percent"] = 100.0 * cpu / wall;
  state.SetLabel(music_on ? "music on" : "music off");
}
BENCHMARK(BM_IdleProcess)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

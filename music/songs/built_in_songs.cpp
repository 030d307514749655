#include "music/songs/built_in_songs.h"

// Each image is defined in the source songc makes from music/songs/<name>.song.
namespace music::built_in {
extern const SongImage zorbu;
extern const SongImage melk_tav;
extern const SongImage quorvi;
extern const SongImage kt_drazo;
extern const SongImage glimmra_ii;
extern const SongImage tolvend;
extern const SongImage skorvale;
extern const SongImage brisko;
extern const SongImage drumvok;
extern const SongImage yelmanto;
extern const SongImage come_aboard;
}  // namespace music::built_in

namespace music {

const SongImage& ViewerSong(int entry) {
  static const SongImage* const kViewerSongs[] = {
      &built_in::zorbu,      &built_in::melk_tav, &built_in::quorvi,   &built_in::kt_drazo, &built_in::glimmra_ii,
      &built_in::tolvend,    &built_in::skorvale, &built_in::brisko,   &built_in::drumvok,  &built_in::yelmanto,
  };
  if (entry < 1 || entry > 10) entry = 1;
  return *kViewerSongs[entry - 1];
}

const SongImage& FormSong() { return built_in::come_aboard; }

}  // namespace music

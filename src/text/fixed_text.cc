#include "text/fixed_text.h"

#include <algorithm>

void assignText(char* target, int length, std::string_view source) {
  const int copied = std::min<int>(length, static_cast<int>(source.size()));
  std::memmove(target, source.data(), static_cast<size_t>(copied));
  std::memset(target + copied, ' ', static_cast<size_t>(length - copied));
}

void assignConcatenation(char* target, int length, std::initializer_list<std::string_view> pieces) {
  // Pieces may overlap the target, so the whole is built aside first; texts here are at most a few
  // hundred characters.
  char joined[1024];
  int used = 0;
  for (std::string_view piece : pieces) {
    const int room = static_cast<int>(sizeof joined) - used;
    const int taken = std::min<int>(room, static_cast<int>(piece.size()));
    std::memcpy(joined + used, piece.data(), static_cast<size_t>(taken));
    used += taken;
  }
  assignText(target, length, std::string_view(joined, static_cast<size_t>(used)));
}

void stringclean(char* text, int n) {
  // One pass packing the non-blank characters to the front gives the same result as moving the tail
  // left once per blank until no blank stands before a non-blank character.
  if (n <= 1) return;
  int kept = 0;
  for (int i = 0; i < n; ++i) {
    if (text[i] != ' ') text[kept++] = text[i];
  }
  std::memset(text + kept, ' ', static_cast<size_t>(n - kept));
}

FixedText<65> composeOutputName(const FixedText<65>& dataFileName, std::string_view suffix) {
  // Exactly 40 characters of the name take part, whatever its length in use.
  FixedText<65> name;
  assign(name, {view(dataFileName).substr(0, 40), suffix});
  stringclean(name, 65);
  return name;
}

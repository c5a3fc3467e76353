#include "text/format.h"

#include <algorithm>
#include <cstring>

#include "text/buffered_writer.h"
#include "text/console.h"
#include "text/field_format.h"

namespace format_detail {
void malformedFormatText(const char*) {}
}  // namespace format_detail

namespace {

enum class SinkKind { Writer, Text };

// Where the records of one write go. Each record is built in place: in the writer's buffer (the
// console's or a file's), or in scratch space for a text.
struct Sink {
  SinkKind kind;
  BufferedWriter* writer = nullptr;
  char* text = nullptr;
  int textLength = 0;
  bool textFilled = false;
  char* scratch = nullptr;
};

char* recordArea(Sink& sink) {
  if (sink.kind == SinkKind::Writer) return reserve(*sink.writer, kMaxRecordLength + 1);
  return sink.scratch;
}

void endRecord(Sink& sink, char* line, int length, bool lineEnd) {
  switch (sink.kind) {
    case SinkKind::Writer:
      if (lineEnd) line[length++] = '\n';
      commit(*sink.writer, static_cast<size_t>(length));
      return;
    case SinkKind::Text:
      // An internal record is the text itself: the first record fills it, blank-padded.
      if (!sink.textFilled) assignText(sink.text, sink.textLength, std::string_view(line, static_cast<size_t>(length)));
      sink.textFilled = true;
      return;
  }
}

void runFormat(Sink& sink, const Format& format, const FormatValue* values, int valueCount) {
  char* line = recordArea(sink);
  int column = 0;  // current column, 0-based
  int end = 0;     // end of content
  bool holdOpen = false;
  int next = 0;

  // Places `width` characters at the current column; columns passed over by nX become blanks once
  // something is written after them. Nothing is written beyond the longest record.
  auto put = [&](const char* chars, int width) {
    width = std::min(width, kMaxRecordLength - column);
    if (column > end) std::memset(line + end, ' ', static_cast<size_t>(column - end));
    std::memcpy(line + column, chars, static_cast<size_t>(width));
    column += width;
    end = std::max(end, column);
  };
  char field[256];
  // Where a field of `width` characters goes: straight into the record when it fits, else into
  // `field` for put() to clip.
  auto fieldArea = [&](int width) -> char* {
    if (column + width > kMaxRecordLength) return field;
    if (column > end) std::memset(line + end, ' ', static_cast<size_t>(column - end));
    return line + column;
  };
  auto fieldDone = [&](char* at, int width) {
    if (at == field) return put(field, width);
    column += width;
    end = std::max(end, column);
  };

  for (int k = 0; k < format.itemCount; ++k) {
    const FormatItem& item = format.items[k];
    switch (item.kind) {
      case FormatItemKind::Literal:
        put(format.literals + item.textStart, item.textLength);
        break;
      case FormatItemKind::Skip:
        column = std::min(column + item.count, kMaxRecordLength);
        break;
      case FormatItemKind::RecordEnd:
        endRecord(sink, line, end, true);
        line = recordArea(sink);
        column = end = 0;
        break;
      case FormatItemKind::HoldOpen:
        holdOpen = true;
        break;
      case FormatItemKind::Integer:
      case FormatItemKind::Real:
      case FormatItemKind::Text:
        for (int r = 0; r < item.count; ++r) {
          if (next == valueCount) goto finished;  // no value left for this data descriptor
          const FormatValue& value = values[next++];
          if (item.kind == FormatItemKind::Integer) {
            char* at = fieldArea(item.width);
            formatInteger(at, value.integer, item.width);
            fieldDone(at, item.width);
          } else if (item.kind == FormatItemKind::Real) {
            char* at = fieldArea(item.width);
            formatReal(at, value.real, item.width, item.decimals);
            fieldDone(at, item.width);
          } else {
            put(value.text, value.textLength);
          }
        }
        break;
    }
  }
finished:
  endRecord(sink, line, end, !holdOpen);
}

}  // namespace

bool writeFormatted(Console& console, const Format& format, std::initializer_list<FormatValue> values) {
  Sink sink{SinkKind::Writer, &console.out};
  runFormat(sink, format, values.begin(), static_cast<int>(values.size()));
  return flushConsole(console);
}

void writeFormatted(BufferedWriter& file, const Format& format, std::initializer_list<FormatValue> values) {
  Sink sink{SinkKind::Writer, &file};
  runFormat(sink, format, values.begin(), static_cast<int>(values.size()));
}

void writeFormatted(char* text, int length, const Format& format, std::initializer_list<FormatValue> values) {
  char scratch[kMaxRecordLength + 1];
  Sink sink{SinkKind::Text, nullptr, text, length, false, scratch};
  runFormat(sink, format, values.begin(), static_cast<int>(values.size()));
}

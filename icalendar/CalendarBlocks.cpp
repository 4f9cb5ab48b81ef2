// SPDX-License-Identifier: MIT
#include "icalendar/CalendarBlocks.h"

#include <optional>

namespace {

// Cuts calendar text into its events and time zones, and reads single properties out of one such
// component. LineCursor supplies the physical lines and Marks recognises those that open or close
// a component, with names compared in any ASCII case. BlocksOfCalendar follows the nesting with a
// stack and takes whole components as they stand; HasProperty and TextProperty then go through one
// component with ForEachOwnLine, which unfolds its lines.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

// The physical lines of a text, their line ends left out.
class LineCursor {
 public:
  explicit LineCursor(std::string_view text) : text_(text) {}
  // The next line and where it starts; nullopt at the end.
  std::optional<std::string_view> Next() {
    if (at_ >= text_.size()) return std::nullopt;
    start_ = at_;
    std::size_t end = text_.find('\n', at_);
    // A last line without a line end still counts, and leaves at_ at the end of the text, so the
    // next call returns nullopt.
    at_ = end == std::string_view::npos ? text_.size() : end + 1;
    if (end == std::string_view::npos) end = text_.size();
    std::string_view line = text_.substr(start_, end - start_);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
  }
  std::size_t Start() const { return start_; }
  // Just past the current line and its line end, so a block cut here includes its END line whole.
  std::size_t After() const { return at_; }
  // Whether the line after the current one continues it (a folded line).
  bool Continues() const { return at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t'); }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
  std::size_t start_ = 0;
};

std::string_view WithoutTrailingBlanks(std::string_view line) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  return line;
}

// "BEGIN" or "END" and the component's name, for a line that opens or closes one.
bool Marks(std::string_view line, std::string_view word, std::string_view& name) {
  line = WithoutTrailingBlanks(line);
  // A name must follow the colon: "BEGIN:VEVENT" gives "VEVENT", a bare "BEGIN:" is no mark.
  if (line.size() <= word.size() + 1 || line[word.size()] != ':' ||
      !SameName(line.substr(0, word.size()), word))
    return false;
  name = line.substr(word.size() + 1);
  return true;
}

// Each content line of a component at its own level, unfolded: f(name, parameters and value).
template <typename F>
void ForEachOwnLine(std::string_view component, F&& f) {
  // The component must include its own BEGIN line, which brings the depth to 1; an alarm inside an
  // event is at 2, so its DESCRIPTION is not taken for the event's. f returns true to stop, and
  // must not keep its views, which point into a local string.
  LineCursor lines(component);
  int depth = 0;
  while (const auto physical = lines.Next()) {
    // Each continuation loses just its first blank: "SUMMARY:Den" and " tist" become
    // "SUMMARY:Dentist".
    std::string line(*physical);
    while (lines.Continues()) line += lines.Next()->substr(1);
    std::string_view name;
    if (Marks(line, "BEGIN", name)) {
      ++depth;
      continue;
    }
    if (Marks(line, "END", name)) {
      --depth;
      continue;
    }
    if (depth != 1) continue;
    const std::size_t nameEnd = line.find_first_of(";:");
    if (nameEnd == std::string::npos) continue;
    if (f(std::string_view(line).substr(0, nameEnd), std::string_view(line).substr(nameEnd)))
      return;
  }
}

// The value after the parameters: from the first colon outside a quoted parameter value.
std::string_view ValueOf(std::string_view rest) {
  // For ;X="a:b":Dentist the quoted colon is skipped and the value is "Dentist".
  bool quoted = false;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == '"') quoted = !quoted;
    if (rest[i] == ':' && !quoted) return rest.substr(i + 1);
  }
  return {};
}

}  // namespace

CalendarBlocks BlocksOfCalendar(std::string_view text) {
  CalendarBlocks blocks;
  LineCursor lines(text);
  std::vector<std::string> open;
  std::size_t componentStart = 0;
  bool cancels = false;
  bool message = false;
  while (const auto line = lines.Next()) {
    std::string_view name;
    if (Marks(*line, "BEGIN", name)) {
      // With only the calendar open, this line starts one of its direct components; deeper ones
      // stay part of that block.
      if (open.size() == 1) componentStart = lines.Start();
      // A text may hold several calendars in a row; the METHOD of one must not reach the next.
      if (open.empty()) cancels = message = false;
      open.emplace_back(name);
    } else if (Marks(*line, "END", name)) {
      if (open.empty()) continue;
      const std::string component = open.back();
      open.pop_back();
      // Closing an alarm leaves calendar and event open, so nothing is cut until the event itself
      // closes.
      if (open.size() != 1) continue;
      const std::string_view whole = text.substr(componentStart, lines.After() - componentStart);
      if (SameName(component, "VEVENT")) {
        blocks.events.push_back({whole, cancels, message});
      } else if (SameName(component, "VTIMEZONE")) {
        blocks.timezones.append(whole);
        // A block that ends the text may lack a line end; without one the next zone's BEGIN would
        // join its END line.
        if (blocks.timezones.back() != '\n') blocks.timezones += "\r\n";
      }
    } else if (open.size() == 1) {
      // The calendar's own METHOD (RFC 5546): an organizer's cancellation.
      const std::size_t colon = line->find(':');
      if (colon != std::string_view::npos && SameName(line->substr(0, colon), "METHOD")) {
        message = true;
        cancels = SameName(WithoutTrailingBlanks(line->substr(colon + 1)), "CANCEL");
      }
    }
  }
  return blocks;
}

bool HasProperty(std::string_view component, std::string_view name) {
  bool found = false;
  ForEachOwnLine(component, [&](std::string_view property, std::string_view) {
    found = SameName(property, name);
    return found;
  });
  return found;
}

// The first property of that name is used. A missing one and an empty one both give "", which
// HasProperty can tell apart.
std::string TextProperty(std::string_view component, std::string_view name) {
  std::string out;
  ForEachOwnLine(component, [&](std::string_view property, std::string_view rest) {
    if (!SameName(property, name)) return false;
    const std::string_view value = ValueOf(rest);
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
      // A backslash at the very end has nothing to escape and is kept.
      if (value[i] != '\\' || i + 1 == value.size()) {
        out += value[i];
        continue;
      }
      // "\n" and "\N" become a line end, any other escaped character stands for itself: "a\, b"
      // gives "a, b".
      const char next = value[++i];
      out += next == 'n' || next == 'N' ? '\n' : next;
    }
    return true;
  });
  return out;
}

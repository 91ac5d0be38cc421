/*
 * Edits an ODBC profile as a list of Line records, each keeping its own bytes and line end, so
 * joining the list reproduces every unedited byte. lines_of classifies each line, and find locates
 * the first section of a name and the first key in it. odbc_profile_set, odbc_profile_value and
 * odbc_profile_remove each parse, call find, change at most one line and join again.
 */
#include "runtime/odbc_profile.h"

#include <vector>

namespace rt {
namespace {

// The driver manager's blanks (C's isspace).
bool blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

QByteArray trimmed(const QByteArray& s) {
  qsizetype b = 0, e = s.size();
  while (b < e && blank(s[b])) ++b;
  while (e > b && blank(s[e - 1])) --e;
  return s.mid(b, e - b);
}

// qstricmp ignores case only for ASCII letters.
bool same_name(const QByteArray& a, const QByteArray& b) { return qstricmp(a, b) == 0; }

// A line as it stands, its end ("\n", "\r\n", or nothing on a last line without one) apart.
struct Line {
  QByteArray text;
  QByteArray end;
  enum Kind { ignored, blank_line, comment, section, key } kind = ignored;
  QByteArray name;  // of a section or a key
};

std::vector<Line> lines_of(const QByteArray& data) {
  std::vector<Line> lines;
  bool started = false;  // the driver manager reads nothing before the first "[" in column 0
  for (qsizetype at = 0; at < data.size();) {
    qsizetype nl = data.indexOf('\n', at);
    Line l;
    if (nl < 0) {
      l.text = data.mid(at);
      at = data.size();
    } else {
      // The check nl > at keeps an empty "\n" line from reading the byte before it.
      const bool cr = nl > at && data[nl - 1] == '\r';
      l.text = data.mid(at, nl - at - (cr ? 1 : 0));
      l.end = cr ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
      at = nl + 1;
    }
    // started needs '[' in column 0 of the untrimmed line, so " [x]" before any section is still
    // ignored.
    started = started || l.text.startsWith('[');
    const QByteArray t = trimmed(l.text);
    if (!started)
      l.kind = Line::ignored;
    else if (t.isEmpty())
      l.kind = Line::blank_line;
    else if (t.startsWith('#') || t.startsWith(';'))
      l.kind = Line::comment;
    else if (t.startsWith('[')) {
      l.kind = Line::section;
      const qsizetype close = t.indexOf(']');
      // "[ Salon ]x" is named "Salon"; without ']', the whole rest of the line is the name.
      l.name = trimmed(close < 0 ? t.mid(1) : t.mid(1, close - 1));
    } else {
      l.kind = Line::key;
      const qsizetype eq = t.indexOf('=');
      // A key line without '=' is named by its whole trimmed text.
      l.name = trimmed(eq < 0 ? t : t.left(eq));
    }
    lines.push_back(std::move(l));
  }
  return lines;
}

QByteArray text_of(const std::vector<Line>& lines) {
  QByteArray out;
  for (const Line& l : lines) out += l.text + l.end;
  return out;
}

// Where the first section of the name is and, in it, the first line of the key and the last
// line that is not blank.
struct Place {
  std::optional<size_t> section, key, last;
};

Place find(const std::vector<Line>& lines, const QByteArray& section, const QByteArray& name) {
  Place p;
  for (size_t i = 0; i < lines.size(); ++i) {
    const Line& l = lines[i];
    if (l.kind == Line::section) {
      // Searching stops at the next section after the match, so later sections of the same name
      // never count.
      if (p.section) break;
      // last starts at the section line, so in an empty section the new entry goes right under the
      // header.
      if (same_name(l.name, section)) p.section = p.last = i;
      continue;
    }
    if (!p.section || l.kind == Line::blank_line) continue;
    p.last = i;
    if (l.kind == Line::key && !p.key && same_name(l.name, name)) p.key = i;
  }
  return p;
}

}  // namespace

QByteArray odbc_profile_set(const QByteArray& text, const QByteArray& section,
                            const QByteArray& name, const QByteArray& value) {
  std::vector<Line> lines = lines_of(text);
  // New lines take the end of the first ended line, so a CRLF file gets CRLF; a file with no ended
  // line gets "\n".
  QByteArray eol = QByteArrayLiteral("\n");
  for (const Line& l : lines)
    if (!l.end.isEmpty()) {
      eol = l.end;
      break;
    }
  const Place p = find(lines, section, name);
  Line entry{name + '=' + value, eol, Line::key, name};
  if (p.key) {
    // Only the text is replaced, so the old line keeps its own end.
    lines[*p.key].text = entry.text;
  } else if (p.section) {
    Line& last = lines[*p.last];
    // A section ending on the file's unended last line gets an end first, so the entry does not
    // join that line.
    if (last.end.isEmpty()) last.end = eol;
    lines.insert(lines.begin() + std::ptrdiff_t(*p.last + 1), entry);
  } else {
    if (!lines.empty() && lines.back().end.isEmpty()) lines.back().end = eol;
    // The new section is set off by one blank line unless the file already ends with one.
    if (!lines.empty() && lines.back().kind != Line::blank_line)
      lines.push_back({{}, eol, Line::blank_line, {}});
    lines.push_back({'[' + section + ']', eol, Line::section, section});
    lines.push_back(entry);
  }
  return text_of(lines);
}

std::optional<QByteArray> odbc_profile_value(const QByteArray& text, const QByteArray& section,
                                             const QByteArray& name) {
  const std::vector<Line> lines = lines_of(text);
  const Place p = find(lines, section, name);
  if (!p.key) return std::nullopt;
  const QByteArray& line = lines[*p.key].text;
  const qsizetype eq = line.indexOf('=');
  // A key line without '=' gives an empty value, not nothing.
  return eq < 0 ? QByteArray() : trimmed(line.mid(eq + 1));
}

std::optional<QByteArray> odbc_profile_remove(const QByteArray& text, const QByteArray& section,
                                              const QByteArray& name) {
  std::vector<Line> lines = lines_of(text);
  const Place p = find(lines, section, name);
  if (!p.key) return std::nullopt;
  // The line is erased with its end, and every other line stays as it was.
  lines.erase(lines.begin() + std::ptrdiff_t(*p.key));
  return text_of(lines);
}

}  // namespace rt

/*
 * Turns the files a run leaves behind into a runtrouble, and that into one line of text.
 * diagnose() reads three files, lets `failed` pick the console that counts, and hands it to
 * lastmessage() and lastcopy(). Both walk the lines from the end, where a program's last words
 * stand, and share saysnothing() as their filter. cause() words the result; causekey() only
 * rewrites a message and reads no file.
 */
#include "handover/failure.h"

#include <charconv>
#include <csignal>
#include <cstring>
#include <vector>

#include "run/stream/quote.h"
#include "run/stream/textstream.h"

namespace sibexpand::handover {
namespace {

// The most of a console that is read: its end, where a program stops.
constexpr std::size_t tailbytes = 1 << 20;

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

bool digit(char c) { return c >= '0' && c <= '9'; }

// Lines that both programs print on every run, or with every fault, and
// so say nothing of one.
bool saysnothing(std::string_view t) {
  // Expects a trimmed line: "      30 loci" is caught by its 3 only once the blanks are gone.
  if (t.empty() || digit(t.front())) return true;  // the banner's limits, a table's rows
  constexpr std::string_view starts[] = {
      "Ped. ",          "Opening ",           "Reopening ",
      "Program ",       "The following maximum values", "YOU ARE USING",
      "AUTOSOMAL DATA", "SEXLINKED DATA",     "*** Press <Enter>",
      "There is an error in your input files", "Fatal error detected in input files",
      "If you do not think so, change",        "See README.",
      "FASTLINK will renumber alleles",        "ALLELE DIAGNOSIS:",
      "-----",          "PEDIGREE",           "TOTALS",
      "-2 LN(LIKE)",    "Maxcensor",          "MALE THETAS",
      "FEMALE THETAS",  "THETAS",
  };
  for (std::string_view s : starts)
    if (t.starts_with(s)) return true;
  return t.find("will exit politely") != std::string_view::npos;
}

// The number that begins s after blanks, or 0.
int32_t leadingnumber(std::string_view s) {
  s = trim(s);
  int32_t n = 0;
  // from_chars stops at the first character that is no digit, so "3. One" gives 3. A number too
  // large for int32_t is an error and gives 0, as do zero and negatives.
  const auto [end, err] = std::from_chars(s.data(), s.data() + s.size(), n);
  return err == std::errc() && end != s.data() && n > 0 ? n : 0;
}

std::string printable(std::string_view s) { return escaped(s, 120); }

// The end of a file, at most tailbytes of it; "" where it cannot be read.
std::string tail(filesystem& fs, const std::string& name, bool* found) {
  *found = false;
  std::string err;
  auto src = fs.openread(name, &err);
  if (!src) return "";
  *found = true;
  std::string text;
  std::vector<char> buf(1 << 16);
  for (;;) {
    const long n = src->read(buf.data(), buf.size(), &err);
    if (n <= 0) break;
    text.append(buf.data(), static_cast<std::size_t>(n));
    // Cuts only past 2 MiB, and then back to 1 MiB, so memory stays bounded without moving the
    // kept bytes at every 64 KiB chunk.
    if (text.size() > 2 * tailbytes) text.erase(0, text.size() - tailbytes);
  }
  if (text.size() > tailbytes) text.erase(0, text.size() - tailbytes);
  return text;
}

}  // namespace

std::string lastmessage(std::string_view console) {
  const std::vector<std::string_view> l = textlines(console);
  for (std::size_t i = l.size(); i-- > 0;) {
    const std::string_view t = trim(l[i]);
    if (saysnothing(t)) continue;
    std::string out;
    for (char c : t) {
      if ((c == ' ' || c == '\t') && !out.empty() && out.back() == ' ') continue;
      out += c == '\t' ? ' ' : c;
    }
    return out;
  }
  return "";
}

int32_t lastcopy(std::string_view console) {
  const std::vector<std::string_view> l = textlines(console);
  for (std::size_t i = l.size(); i-- > 0;) {
    const std::string_view t = trim(l[i]);
    if (t.starts_with("Ped. "))
      if (const int32_t n = leadingnumber(t.substr(5))) return n;
  }
  // No "Ped. " line gave a number, so the message lines are tried. The filter keeps out "ALLELE
  // DIAGNOSIS: pedigree 4 ...", whose 4 would otherwise pass for the copy.
  for (std::size_t i = l.size(); i-- > 0;) {
    const std::string_view t = trim(l[i]);
    if (saysnothing(t)) continue;
    // Goes from the last "pedigree " to the first, as one in "Your pedigree file" has no number
    // after it. The test for 0 ends the search: at - 1 would wrap to npos and rfind would start
    // again from the end.
    for (std::size_t at = t.rfind("pedigree "); at != std::string_view::npos;
         at = at == 0 ? std::string_view::npos : t.rfind("pedigree ", at - 1))
      if (const int32_t n = leadingnumber(t.substr(at + 9))) return n;
  }
  return 0;
}

std::string causekey(std::string_view message) {
  std::string out;
  std::size_t i = 0;
  // Looks at the output so far, so exactly one blank must part word and number, which
  // lastmessage() sees to. "record 3." becomes "record N."; digits after other words are copied as
  // they are.
  const auto after = [&](std::string_view word) {
    return out.size() >= word.size() + 1 && out.ends_with(std::string(word) + " ");
  };
  while (i < message.size()) {
    if (digit(message[i]) && (after("record") || after("pedigree") || after("person") || after("number"))) {
      while (i < message.size() && digit(message[i])) ++i;
      out += 'N';
      continue;
    }
    out += message[i++];
  }
  return out;
}

runtrouble diagnose(filesystem& fs, const std::string& folder) {
  runtrouble t;
  bool hasfailed, hasunknown, haslinkmap;
  const std::string failed = tail(fs, folder + "/failed", &hasfailed);
  const std::string unknown = tail(fs, folder + "/unknown.out", &hasunknown);
  const std::string linkmap = tail(fs, folder + "/linkmap.out", &haslinkmap);
  if (!hasfailed) {
    t.what = hasunknown || haslinkmap ? runtrouble::begun : runtrouble::notmade;
    return t;
  }
  t.what = runtrouble::failed;
  // Only the first line counts: "linkmap 139" gives program linkmap and status 139. Without a
  // number the status stays 0.
  const std::string_view f = trim(std::string_view(failed).substr(0, failed.find('\n')));
  const std::size_t sp = f.find(' ');
  t.program = std::string(f.substr(0, sp));
  if (sp != std::string_view::npos) {
    const std::string_view n = trim(f.substr(sp + 1));
    std::from_chars(n.data(), n.data() + n.size(), t.status);
  }
  if (t.program != "unknown" && t.program != "linkmap") t.program = printable(t.program);
  const std::string& console = t.program == "linkmap" ? linkmap : unknown;
  t.words = printable(lastmessage(console));
  t.copy = lastcopy(console);
  return t;
}

std::string cause(const runtrouble& t) {
  // 129 to 192 stand for signals 1 to 64, so 139 is signal 11. Words from the console are then
  // given as what came before the signal, not as its cause.
  if (t.status > 128 && t.status < 128 + 65) {
    const int sig = t.status - 128;
    const char* name = strsignal(sig);
    return t.program + ": signal " + std::to_string(sig) + (name ? std::string(" (") + name + ")" : "") +
           (t.words.empty() ? ", no message" : ", after: " + t.words);
  }
  if (!t.words.empty()) return t.program + ": " + t.words;
  if (t.status == 0) return t.program + ": status 0 but no outfile.dat, no message";
  return t.program + ": exit status " + std::to_string(t.status) + ", no message";
}

}  // namespace sibexpand::handover

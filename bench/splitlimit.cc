// The least any program could do to lay out what `sibexpand --split`
// writes, for the benchmark: the same folders and files with the same
// bytes, made with mkdir(2), open(2) and write(2) from 256 KiB blocks
// read with read(2), and nothing checked or computed.
//
//   splitlimit PEDFILE DATAFILE DIR SIZE...
//
// DIR/run001/pedfile.dat gets the first SIZE bytes of PEDFILE, run002 the
// next, ...; each run's folder gets a copy of DATAFILE too.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void die(const std::string& what) {
  std::perror(what.c_str());
  std::exit(1);
}

void writeall(int fd, const char* p, std::size_t n, const std::string& name) {
  while (n > 0) {
    const ssize_t k = write(fd, p, n);
    if (k < 0) die(name);
    p += k;
    n -= static_cast<std::size_t>(k);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: splitlimit PEDFILE DATAFILE DIR SIZE...\n");
    return 2;
  }
  const int in = open(argv[1], O_RDONLY);
  if (in < 0) die(argv[1]);
  std::vector<char> data(1 << 16), buf(1 << 18);
  const int df = open(argv[2], O_RDONLY);
  if (df < 0) die(argv[2]);
  const ssize_t dn = read(df, data.data(), data.size());
  if (dn < 0) die(argv[2]);
  close(df);
  const std::string dir = argv[3];
  if (mkdir(dir.c_str(), 0777) != 0) die(dir);
  for (int r = 4; r < argc; ++r) {
    char name[32];
    std::snprintf(name, sizeof name, "/run%03d", r - 3);
    const std::string folder = dir + name;
    if (mkdir(folder.c_str(), 0777) != 0) die(folder);
    std::string file = folder + "/pedfile.dat";
    int out = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (out < 0) die(file);
    for (long left = std::atol(argv[r]); left > 0;) {
      const ssize_t k = read(in, buf.data(), left < static_cast<long>(buf.size()) ? left : buf.size());
      if (k <= 0) die(argv[1]);
      writeall(out, buf.data(), static_cast<std::size_t>(k), file);
      left -= k;
    }
    if (close(out) != 0) die(file);
    file = folder + "/datafile.dat";
    out = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (out < 0) die(file);
    writeall(out, data.data(), static_cast<std::size_t>(dn), file);
    if (close(out) != 0) die(file);
  }
  return 0;
}

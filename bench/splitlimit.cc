// The least any program could do to lay out what `sibexpand --split`
// writes, for the benchmark: the same folders and files with the same
// bytes, and nothing checked or computed.
//
//   splitlimit PEDFILE DATAFILE DIR SIZE...
//   splitlimit --empty PEDFILE DATAFILE DIR SIZE...
//
// DIR/run001/pedfile.dat gets the first SIZE bytes of PEDFILE, run002 the
// next, ...; each run's folder gets a copy of DATAFILE too. With --empty
// the folders and files are made and left empty: what the layout costs
// before a byte is written.
//
// PEDFILE is mapped, so that its bytes are copied once, from its pages into
// the new files' (read(2) into a buffer and write(2) copy them twice), and
// each file gets one write(2). Measured on ext4 with bench/split.sh's
// study (7500 runs of 100 KB), no way tried made the layout cheaper
// beyond the runs' spread: the map against read(2) and write(2) in 256
// KiB blocks 1.00 of the time (median of 11 alternating runs, quartiles
// 0.90-1.04); copy_file_range(2) for each run's bytes, which never pass
// through the program, some 10% slower (it pays only on one large file,
// as cp does it); mkdirat(2) and openat(2) relative to an open
// directory, or O_EXCL against O_TRUNC, the same. Nearly all the time is
// the file system's: the 7500 folders alone take about 0.9 times a cp of
// the whole PEDFILE, their 15000 files, empty, 1.5 times.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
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

void make(const std::string& name, const char* p, std::size_t n) {
  const int out = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (out < 0) die(name);
  writeall(out, p, n, name);
  if (close(out) != 0) die(name);
}

}  // namespace

int main(int argc, char** argv) {
  const bool empty = argc > 1 && std::strcmp(argv[1], "--empty") == 0;
  argv += empty;
  argc -= empty;
  if (argc < 5) {
    std::fprintf(stderr, "usage: splitlimit [--empty] PEDFILE DATAFILE DIR SIZE...\n");
    return 2;
  }
  std::vector<long> sizes;
  long total = 0;
  for (int r = 4; r < argc; ++r) total += sizes.emplace_back(std::atol(argv[r]));
  const int in = open(argv[1], O_RDONLY | O_CLOEXEC);
  if (in < 0) die(argv[1]);
  struct stat st;
  if (fstat(in, &st) != 0) die(argv[1]);
  if (st.st_size < total) {
    std::fprintf(stderr, "splitlimit: %s is shorter than the sizes\n", argv[1]);
    return 1;
  }
  const char* ped = "";
  if (total > 0) {
    void* m = mmap(nullptr, static_cast<std::size_t>(total), PROT_READ, MAP_SHARED, in, 0);
    if (m == MAP_FAILED) die(argv[1]);
    madvise(m, static_cast<std::size_t>(total), MADV_SEQUENTIAL);
    ped = static_cast<const char*>(m);
  }
  std::vector<char> data(1 << 16);
  const int df = open(argv[2], O_RDONLY | O_CLOEXEC);
  if (df < 0) die(argv[2]);
  const ssize_t dn = read(df, data.data(), data.size());
  if (dn < 0) die(argv[2]);
  close(df);
  const std::string dir = argv[3];
  if (mkdir(dir.c_str(), 0777) != 0) die(dir);
  for (std::size_t r = 0; r < sizes.size(); ++r) {
    char name[32];
    std::snprintf(name, sizeof name, "/run%03zu", r + 1);
    const std::string folder = dir + name;
    if (mkdir(folder.c_str(), 0777) != 0) die(folder);
    const auto n = static_cast<std::size_t>(sizes[r]);
    make(folder + "/pedfile.dat", ped, empty ? 0 : n);
    ped += n;
    make(folder + "/datafile.dat", data.data(), empty ? 0 : static_cast<std::size_t>(dn));
  }
  return 0;
}

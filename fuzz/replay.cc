// Replays inputs of the fuzz target without a fuzzing engine: each file
// given, and each file in each directory given, goes once through
// LLVMFuzzerTestOneInput, in name order. A broken promise aborts, as
// under the fuzzer; otherwise it prints how many inputs it ran and exits
// 0. Built with the tests, so that every build replays the seed corpus and
// the regression inputs.
//
//   fuzz_replay FILE-OR-DIRECTORY...
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  if (argc < 2) {
    std::fprintf(stderr, "usage: fuzz_replay FILE-OR-DIRECTORY...\n");
    return 2;
  }
  std::vector<fs::path> inputs;
  for (int i = 1; i < argc; ++i) {
    const fs::path arg = argv[i];
    std::error_code ec;
    if (fs::is_directory(arg, ec)) {
      std::vector<fs::path> here;
      for (const auto& e : fs::directory_iterator(arg, ec))
        if (e.is_regular_file()) here.push_back(e.path());
      if (ec) {
        std::fprintf(stderr, "fuzz_replay: %s: %s\n", argv[i], ec.message().c_str());
        return 2;
      }
      std::sort(here.begin(), here.end());
      inputs.insert(inputs.end(), here.begin(), here.end());
    } else if (fs::is_regular_file(arg, ec)) {
      inputs.push_back(arg);
    } else {
      std::fprintf(stderr, "fuzz_replay: %s: no such file or directory\n", argv[i]);
      return 2;
    }
  }
  for (const fs::path& p : inputs) {
    std::ifstream in(p, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
      std::fprintf(stderr, "fuzz_replay: %s: cannot be read\n", p.c_str());
      return 2;
    }
    // The fuzzer hands each input in a buffer of its own size, so that a
    // read past its end is caught; so does this.
    std::vector<uint8_t> data(bytes.begin(), bytes.end());
    LLVMFuzzerTestOneInput(data.data(), data.size());
  }
  std::printf("fuzz_replay: %zu inputs, no broken promise\n", inputs.size());
  return 0;
}

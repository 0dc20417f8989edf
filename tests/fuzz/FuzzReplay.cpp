// Replays inputs through a fuzz entry with any compiler: each file named, and each file in each
// folder named, is fed once to LLVMFuzzerTestOneInput. A broken property aborts, so the run
// fails; the seed corpus runs this way as an ordinary test.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fs = std::filesystem;

namespace {

void Replay(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                  std::istreambuf_iterator<char>()};
    std::printf("%s (%zu bytes)\n", file.string().c_str(), bytes.size());
    std::fflush(stdout);
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

} // namespace

int main(int argc, char** argv) {
    int files = 0;
    for (int i = 1; i < argc; ++i) {
        const fs::path arg(argv[i]);
        if (fs::is_directory(arg)) {
            std::vector<fs::path> inside;
            for (const auto& e : fs::directory_iterator(arg))
                if (e.is_regular_file())
                    inside.push_back(e.path());
            std::sort(inside.begin(), inside.end());
            for (const auto& f : inside) {
                Replay(f);
                ++files;
            }
        } else {
            Replay(arg);
            ++files;
        }
    }
    if (files == 0) {
        std::fprintf(stderr, "no input to replay\n");
        return 1;
    }
    std::printf("%d inputs replayed\n", files);
    return 0;
}

// genres: writes the program's compiled Windows resources (.res) and its icon
// (.ico) from the template and icon data that the Linux host uses too.
//
//   genres MANIFEST OUT.res [OUT.ico]

#include "Resources.h"
#include "ui/resources/IconData.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

bool WriteBytes(const char* path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: genres MANIFEST OUT.res [OUT.ico]\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "genres: cannot read %s\n", argv[1]);
        return 1;
    }
    std::string manifest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    if (!WriteBytes(argv[2], ResourceFile(manifest))) {
        std::fprintf(stderr, "genres: cannot write %s\n", argv[2]);
        return 1;
    }
    if (argc == 4) {
        int count = 0;
        const IconImage* images = MainIconImages(&count);
        if (!WriteBytes(argv[3], IconFile(images, count))) {
            std::fprintf(stderr, "genres: cannot write %s\n", argv[3]);
            return 1;
        }
    }
    return 0;
}

// Writes the fuzz target's seed corpus into a folder: a small valid picture
// in every format FreeImage writes, the program's own picture, and the
// hostile headers of the unit tests.
//
//   make_fuzz_seeds FOLDER [PICTURE...]
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "image_hostile_corpus.h"
#include "image_hostile_pictures.h"

namespace {

void write(const std::filesystem::path& file, const std::string& content) {
    std::ofstream out(file, std::ios::binary);
    out << content;
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: make_fuzz_seeds FOLDER [PICTURE...]\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    for (const hostile_pictures::PictureFile& picture : hostile_pictures::validPictures()) {
        write(folder / ("valid-" + picture.name), picture.content);
    }
    for (const uint32_t side : {hostile_corpus::wrappingSide, hostile_corpus::overLimitSide}) {
        for (const hostile_corpus::HostileFile& file : hostile_corpus::hostileFiles(side)) {
            write(folder / ("hostile-" + std::to_string(side) + "-" + file.name), file.content);
        }
    }
    for (int i = 2; i < argc; ++i) {
        std::filesystem::copy_file(argv[i], folder / ("picture-" + std::filesystem::path(argv[i]).filename().string()),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    return 0;
}

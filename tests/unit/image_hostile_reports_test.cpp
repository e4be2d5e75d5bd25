// The filter that lets sanitizer reports of faults inside the decoder
// libraries through, and nothing else.
#include <gtest/gtest.h>

#include <string>

#include "image_hostile_reports.h"

namespace {

using hostile_reports::withoutDecoderLibraryReports;

// Builds a whole report around one frame: a row of equals signs, the header, an interceptor frame
// that the filter skips, culpritFrame, and the ABORTING line that ends the block. A frame in the
// kit always follows as #2, so the tests also show that the first frame outside the sanitizer
// decides and later ones do not count.
std::string report(const std::string& culpritFrame) {
    return "=================================================================\n"
           "==21433==ERROR: AddressSanitizer: negative-size-param: (size=-54)\n"
           "    #0 0x7f74220476e0 in __interceptor_memset ../../../../src/libsanitizer/"
           "sanitizer_common/sanitizer_common_interceptors.inc:799\n" +
           culpritFrame + "\n" +
           "    #2 0x55f14e4615ae in decodeInto /work/main/kit/ofImageLoader.cpp:589\n"
           "\n"
           "SUMMARY: AddressSanitizer: negative-size-param\n"
           "==21433==ABORTING\n";
}

TEST(DecoderLibraryReports, OnlyThoseWhoseCulpritIsASystemPictureLibraryAreTakenOut) {
    const std::string line = "OF: OF_LOG_ERROR: Couldn't load image from Quiravel.gif\n";
    const std::string inFreeImage = report("    #1 0x7f7421cc618e  (/lib/x86_64-linux-gnu/libfreeimage.so.3+0x3f18e)");
    const std::string inTheKit = report("    #1 0x55f14e461b52 in copyIntoShared /work/main/kit/ofImageLoader.cpp:520");
    // This path starts with /lib/ too, but isSystemLibraryFrame excludes libc.so, so the report
    // must stay.
    const std::string inTheCLibrary = report("    #1 0x7f0000000000 in qsort (/lib/x86_64-linux-gnu/libc.so.6+0x3f18e)");
    // Has no row of equals signs and no sanitizer frame, so frame #0 is itself the culprit.
    const std::string direct = "==1==ERROR: AddressSanitizer: heap-buffer-overflow on address 0x6\n"
                               "    #0 0x55f1 in copyIntoShared /work/main/kit/ofImageLoader.cpp:520\n"
                               "==1==ABORTING\n";
    EXPECT_EQ(withoutDecoderLibraryReports(inFreeImage + line), line);
    // Each removed block takes the row of equals signs before it along. The log line holds other
    // characters, so it survives in front of two blocks in a row.
    EXPECT_EQ(withoutDecoderLibraryReports(line + inFreeImage + inFreeImage), line);
    EXPECT_EQ(withoutDecoderLibraryReports(inTheKit + line), inTheKit + line);
    EXPECT_EQ(withoutDecoderLibraryReports(inTheCLibrary), inTheCLibrary);
    EXPECT_EQ(withoutDecoderLibraryReports(direct), direct);
    // clang links the sanitizer's allocation functions into the executable.
    const std::string clangOutOfMemory =
        "==15182==ERROR: AddressSanitizer: allocator is out of memory trying to allocate 0x61640400 bytes\n"
        "    #0 0x55c44da6e26d in operator new[](unsigned long) (/work/main/build-fuzz/fuzz/load_picture_fuzzer+0x14626d)\n"
        "    #1 0x7f016bec5597 in Imf_3_1::OpaqueAttribute::readValueFrom(Imf_3_1::IStream&, int, int) "
        "(/lib/x86_64-linux-gnu/libOpenEXR-3_1.so.30+0xc5597)\n"
        "==15182==ABORTING\n";
    // Frame #0 lies in the executable but is skipped for its " in operator new" mark, which leaves
    // the OpenEXR frame as the culprit.
    EXPECT_EQ(withoutDecoderLibraryReports(clangOutOfMemory + line), line);
    const std::string ourOutOfMemory =
        "==1==ERROR: AddressSanitizer: allocator is out of memory trying to allocate 0x61640400 bytes\n"
        "    #0 0x55c44da6e26d in operator new[](unsigned long) (/work/main/build-fuzz/fuzz/load_picture_fuzzer+0x14626d)\n"
        "    #1 0x55f14e461b52 in copyIntoShared /work/main/kit/ofImageLoader.cpp:520\n"
        "==1==ABORTING\n";
    EXPECT_EQ(withoutDecoderLibraryReports(ourOutOfMemory), ourOutOfMemory);
    // Without an AddressSanitizer header no block begins, and the text passes through with its
    // line end.
    EXPECT_EQ(withoutDecoderLibraryReports("runtime error: signed integer overflow\n"),
              "runtime error: signed integer overflow\n");
}

}  // namespace

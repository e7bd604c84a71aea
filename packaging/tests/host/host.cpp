// A host program of the kit's libraries, built outside the kit's tree against an installed
// one: it links each library and calls into it, so a missing header, library or run path
// stops it from building or starting.
#include <cstdio>

#include "fenrax/fenrax.h"
#include "kestrix/kestrix.h"
#include "lxra101/lxra101.h"
#include "seriallink/netlinker.h"

int main(int argc, char** argv)
{
    if (argc < 1) {
        return 1;
    }
    const int width = GetImgWidth();
    const int height = GetImgHeight();
    const int extractor = FPD_GetExtVersion();
    const int self_exists = CheckFileExists(argv[0]);
    const bool link = &_AbrePorta != nullptr && &_AtualizaPorta != nullptr;
    std::printf("kestrix image %dx%d\nfenrax version %d\nlxra101 sees this program: %d\nnetlinker linked: %d\n", width,
                height, extractor, self_exists, link ? 1 : 0);
    return width > 0 && height > 0 && self_exists == 1 && link ? 0 : 1;
}

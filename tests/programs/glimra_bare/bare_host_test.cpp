// A host process that provides none of the host's libraries: the plug-in still opens, grabs and
// hands out lines, and every call that needs one of those libraries fails its own way.
#include "board/acq_interface.h"
#include "platform/board/board_simulation.h"
#include "tests/support/temp_site.h"

#include <QImage>
#include <QPainter>
#include <dlfcn.h>
#include <filesystem>
#include <gtest/gtest.h>

using namespace orvessa;

namespace {

// Loads the plug-in into a process that lacks the host's libraries and calls its exports by name
// through dlsym. Opening, grabbing and reading a line need only the board; the later calls must
// each report failure in their own form: -999, 3, or a black preview. The board is reset before
// the plug-in is loaded, and the plug-in is closed before it is unloaded.
template <typename Call> Call find(void *library, const char *name) {
    return reinterpret_cast<Call>(dlsym(library, name));
}

} // namespace

TEST(BareHost, CallsNeedingTheHostsLibrariesFail) {
    test::TempSite site;
    test::writeFile(site.root() / "ZOVSIM.INI", "[Display]\nWidth=1024\nHeight=768\nDepth=32\n");
    board::simulation::reset();
    board::simulation::useVirtualClock(true);
    // If the host's symbols were present, the failures expected below would not be provoked.
    ASSERT_EQ(dlsym(RTLD_DEFAULT, "TORIMG32_50"), nullptr) << "this process has no host libraries";
    // RTLD_NOW resolves every function reference at load time, so a successful load shows that the
    // plug-in does not link directly to the missing libraries.
    void *library = dlopen(GLIMRA32_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    ASSERT_EQ(find<acq::AcqOpenCall>(library, "AcqOpen")(), 0);
    find<acq::AcqSnapCall>(library, "AcqSnap")();
    // Ten pixels of three bytes each.
    std::uint8_t line[30] = {};
    find<acq::AcqGetLineCall>(library, "AcqGetLine")(0, 0, 10, line);
    EXPECT_EQ(find<acq::AcqGetImageCall>(library, "AcqGetImage")(-1), -999);
    EXPECT_EQ(find<acq::AcqAddCall>(library, "AcqAdd")(2, 2, nullptr), -999);
    const auto base = (site.root() / "t").string();
    EXPECT_EQ(find<acq::AcqTimeLapseCall>(library, "AcqTimeLapse")(base.c_str(), 1, 1, 2, nullptr, nullptr, 0), 3);
    EXPECT_FALSE(std::filesystem::exists(site.root() / "t1.TIF"));
    std::int32_t w = 0, h = 0;
    ASSERT_EQ(find<acq::AcqSoftPassThruOpenCall>(library, "AcqSoftPassThruOpen")(0, 0, &w, &h), 0);
    QImage picture(w, h, QImage::Format_RGB32);
    // Red beforehand, so that black at the end proves the pass-through painted over it.
    picture.fill(Qt::red);
    {
        // The inner block ends the painter before the picture's pixels are read.
        QPainter painter(&picture);
        find<acq::AcqSoftPassThruCall>(library, "AcqSoftPassThru")(&painter);
    }
    EXPECT_EQ(picture.pixel(10, 10), qRgb(0, 0, 0)) << "without the transform the preview stays black";
    find<acq::AcqVoidCall>(library, "AcqSoftPassThruClose")();
    EXPECT_EQ(find<acq::AcqCloseCall>(library, "AcqClose")(), 0);
    dlclose(library);
    board::simulation::reset();
}

/*
 * Checks the manager that shares textures by kind and bare name, counts their references and loads
 * them later from files. GetTexture only registers and queues a record; LoadPending reads the
 * files and creates the device textures. Releasing the last reference frees the record, except
 * while a script task runs, when it stays until a purge. Further tests change the mip skip, drop
 * device textures, and use path aliases that turn a bare name into a full path.
 */
#include "app/textures/texture_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/logging/missing_lookup.h"
#include "support/missing_lookups.h"
#include "foundation/logging/debug_log.h"
#include "foundation/files/pak_stream.h"
#include "game/bindings/script_task_flags.h"
#include "support/log_capture.h"
#include "support/render_device_probe.h"
#include "support/scoped_value.h"
#include "app/texture_test_util.h"

namespace {

class TextureManagerTest : public testing::Test {
protected:
    void SetUp() override { manager.device = dev.device.get(); }
    // The count is global, so it is reset here in case a test ends while it is still pretending
    // that a task runs.
    void TearDown() override { scriptTasksRunning = 0; }

    void Load(const char* folder = "") {
        PakStream stream;
        manager.LoadPending(stream, folder);
    }
    void SetMipSkip(int skip) {
        PakStream stream;
        manager.SetMipSkip(stream, skip);
    }
    // Asks the device for the size of the uploaded image, independently of the width in the
    // record, so the two can be compared. A texture without an image gives 0.
    int Width(const Texture* t) const {
        const ImageDesc* image = dev.device->TextureImage(t->handle);
        return image ? image->width : 0;
    }

    DataFolder data;
    NullDevice dev;
    // Declared after the device and so destroyed before it: the manager still has a live device
    // when it goes away. It is separate from the global manager.
    TextureManager manager;
};

TEST_F(TextureManagerTest, TheBareNameWithoutCaseIsTheKey) {
    Texture* a = manager.GetTexture(0, "txr\\Stone");
    Texture* b = manager.GetTexture(0, "other\\stone");
    Texture* c = manager.GetTexture(0, "STONE");
    Texture* otherKind = manager.GetTexture(1, "txr\\stone");
    // The kind is part of the key, so the same bare name under kind 1 is a second record.
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, c);
    EXPECT_NE(a, otherKind);
    EXPECT_EQ(a->name, "txr\\stone");  // the first name, lower-cased
    EXPECT_STREQ(a->BareName(), "stone");
    EXPECT_EQ(a->refCount, 3);
    EXPECT_EQ(manager.registry.count, 2);
    EXPECT_EQ(manager.pending.count, 2);  // queued once each; nothing read yet
    EXPECT_EQ(a->handle, 0);
    // Forward slashes separate folders too.
    EXPECT_EQ(manager.GetTexture(0, "txr/sub/Stone"), a);

    // A long folder part does not disturb the key.
    std::string deep(300, 'd');
    Texture* d = manager.GetTexture(0, (deep + "\\Far").c_str());
    EXPECT_STREQ(d->BareName(), "far");
    // The bare name alone finds the record, so the 300-character folder was neither cut into the
    // key nor made part of it.
    EXPECT_EQ(manager.GetTexture(0, "far"), d);
}

TEST_F(TextureManagerTest, ReleasingFreesAtZeroUnlessAScriptTaskRuns) {
    Texture* t = manager.GetTexture(0, "a");
    manager.GetTexture(0, "a");
    // The result is the number of references left: two requests, so 1 and then 0, at which point
    // the record is freed.
    EXPECT_EQ(manager.ReleaseTexture(t), 1);
    EXPECT_EQ(manager.ReleaseTexture(t), 0);
    EXPECT_EQ(manager.registry.count, 0);
    // The texture was never loaded and was still queued. It must leave the queue too, or the next
    // load would reach a freed record.
    EXPECT_EQ(manager.pending.count, 0);
    EXPECT_EQ(manager.ReleaseTexture(nullptr), 0);

    // Released inside a task: kept with count 0, brought back by a request during the task.
    Texture* kept = manager.GetTexture(0, "b");
    // Setting the count stands for a running script task; no task is really started.
    scriptTasksRunning = 1;
    EXPECT_EQ(manager.ReleaseTexture(kept), 0);
    EXPECT_EQ(manager.registry.count, 1);
    // The request must find the record waiting at count 0 and raise it to 1, without adding a
    // second one.
    EXPECT_EQ(manager.GetTexture(0, "b"), kept);
    EXPECT_EQ(kept->refCount, 1);
    EXPECT_EQ(manager.ReleaseTexture(kept), 0);
    manager.Purge();  // waits for the task to end
    EXPECT_EQ(manager.registry.count, 1);
    scriptTasksRunning = 0;
    // This one holds a reference while b stands at 0, so the purge that follows must remove b and
    // keep c.
    Texture* live = manager.GetTexture(0, "c");
    manager.Purge();
    ASSERT_EQ(manager.registry.count, 1);
    EXPECT_EQ(manager.registry[0], live);
}

TEST_F(TextureManagerTest, FilesAreTriedRdsBmpJpgTga) {
    // Each format has its own width so the test sees which one was read.
    struct Case {
        // The flags say which files are written. Each row drops the format that won the row
        // before, so the expected widths 16, 8, 4, 2 spell out the order of preference.
        const char* name;
        bool rds, bmp, jpg, tga;
        int width;  // 0: none read
    } cases[] = {
        {"all", true, true, true, true, 16}, {"bmpjpgtga", false, true, true, true, 8},
        {"jpgtga", false, false, true, true, 4}, {"tga", false, false, false, true, 2},
        {"none", false, false, false, false, 0},
    };
    for (const Case& c : cases) {
        std::string base = std::string("txr\\") + c.name;
        if (c.rds) data.Write(base + ".rds", RdsFile(16, 16, 1));
        if (c.bmp) data.Write(base + ".bmp", BmpFile(8, 8));
        if (c.jpg) data.Write(base + ".jpg", JpegFile(4, 4));
        if (c.tga) data.Write(base + ".tga", TgaFile(2, 2));
        manager.GetTexture(0, base.c_str());
    }
    CaptureLog log;
    // The log is declared before the scoped value, so the global pointer is put back before the
    // log itself is destroyed.
    ScopedValue logInUse(debugLog, &log);
    Load();
    // The queue is emptied even though one texture had no file; failures are not kept for another
    // try.
    EXPECT_EQ(manager.pending.count, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Texture* t = manager.GetTexture(0, c.name);
        EXPECT_EQ(t->width, c.width);
        EXPECT_EQ(t->handle != 0, c.width != 0);
        EXPECT_EQ(Width(t), c.width);
    }
    // Missing files: registered with handle 0, not queued again by a new request, and named in the
    // debug log once.
    ClearMissingLookups();
    Texture* missing = manager.GetTexture(0, "none");
    EXPECT_EQ(missing->handle, 0);
    EXPECT_EQ(manager.pending.count, 0);
    Load();
    // The captured text covers both loads, so a single pair of lines shows that the second one did
    // not look for the file again.
    EXPECT_EQ(log.lines,
              "missing texture \"txr\\none\", asked by the texture loader\n"
              "warning: txr\\none: no readable .rds, .bmp, .jpg or .tga file for this texture\n");
}

TEST_F(TextureManagerTest, FolderPrefixAndTgaAlpha) {
    data.Write("pics\\glass.tga", TgaFile(2, 2, 32));
    // The request names no folder. The prefix given to the load leads to pics\glass.tga.
    Texture* glass = manager.GetTexture(0, "glass");
    Load("pics");
    ASSERT_NE(glass->handle, 0);
    // The 32-bit file must keep its alpha channel on the way to the device, which the mask in the
    // top byte shows.
    EXPECT_EQ(dev.device->TextureImage(glass->handle)->format.alphaMask, 0xFF000000u);

    Load("pics");  // an empty queue does nothing
    EXPECT_EQ(glass->width, 2);
}

TEST_F(TextureManagerTest, MipSkipReloadsExactlyTheAffectedTextures) {
    // The levels are 8, 4 and 2 pixels wide, so skipping one leaves a 4-pixel texture.
    data.Write("chain.rds", RdsFile(8, 8, 3));   // two extra levels
    data.Write("single.rds", RdsFile(8, 8, 1));  // none
    data.Write("flat.tga", TgaFile(4, 4));
    data.Write("unused.rds", RdsFile(8, 8, 2));
    Texture* chain = manager.GetTexture(0, "chain");
    Texture* single = manager.GetTexture(0, "single");
    Texture* flat = manager.GetTexture(0, "flat");
    Texture* unused = manager.GetTexture(0, "unused");
    Load();
    // extraLevels is the number of levels in the file beyond the first: 3 gives 2, and 1 gives 0.
    EXPECT_EQ(chain->extraLevels, 2);
    EXPECT_EQ(single->extraLevels, 0);
    EXPECT_EQ(Width(chain), 8);
    // Kept at count 0 by a script task: not referenced, so not reloaded.
    scriptTasksRunning = 1;
    manager.ReleaseTexture(unused);
    scriptTasksRunning = 0;

    // Only the chain may be read again: the other files are gone, so a reload would lose them.
    std::filesystem::remove(data.dir / "single.rds");
    std::filesystem::remove(data.dir / "flat.tga");
    std::filesystem::remove(data.dir / "unused.rds");
    // Path lookups are cached, so the cache is cleared to make the deletions count.
    ClearPathCache();
    SetMipSkip(1);
    EXPECT_EQ(manager.mipSkip, 1);
    EXPECT_EQ(chain->width, 4);
    EXPECT_EQ(Width(chain), 4);
    EXPECT_EQ(chain->extraLevels, 2) << "the file's levels less one, whatever the skip";
    // These handles survive only if no reload was tried. The single-level file and the TGA have no
    // smaller level to switch to, and the last texture has no references.
    EXPECT_NE(single->handle, 0);
    EXPECT_NE(flat->handle, 0);
    EXPECT_NE(unused->handle, 0);

    // With the file deleted, a needless reload could not bring the texture back, so the unchanged
    // handle shows that an equal skip does nothing.
    int before = chain->handle;
    std::filesystem::remove(data.dir / "chain.rds");
    ClearPathCache();
    SetMipSkip(1);  // unchanged: nothing happens
    EXPECT_EQ(chain->handle, before);

    // A two-level file first loaded at skip 1 shows its small level, and its large one again when
    // the skip goes back to 0.
    data.Write("pair.rds", RdsFile(8, 8, 2));
    Texture* pair = manager.GetTexture(0, "pair");
    Load();
    EXPECT_EQ(Width(pair), 4);
    // The count describes the file, not the one level on the device. Were it 0 here, the texture
    // would look unaffected by the skip and stay at 4 pixels below.
    EXPECT_EQ(pair->extraLevels, 1);

    // The file was deleted above and has to be back before the skip changes, because that reloads
    // the chain.
    data.Write("chain.rds", RdsFile(8, 8, 3));
    SetMipSkip(0);
    EXPECT_EQ(Width(chain), 8);
    EXPECT_EQ(chain->extraLevels, 2);
    EXPECT_EQ(Width(pair), 8);
    EXPECT_EQ(pair->width, 8);
}

TEST_F(TextureManagerTest, FreeDeviceTexturesKeepsRecordsClearDropsAll) {
    data.Write("a.tga", TgaFile(2, 2));
    Texture* a = manager.GetTexture(0, "a");
    Load();
    ASSERT_NE(a->handle, 0);
    // A second record that is still waiting, to show what happens to the queue.
    manager.GetTexture(0, "queued");
    manager.FreeDeviceTextures();
    // The handle must become 0 along with the device texture, or the record would point at a
    // texture that no longer exists.
    EXPECT_EQ(a->handle, 0);
    EXPECT_EQ(RenderDeviceProbe::TextureCount(*dev.device), 0);
    // Both records stay, so pointers held by callers remain good, while the queue is emptied.
    EXPECT_EQ(manager.registry.count, 2);
    EXPECT_EQ(manager.pending.count, 0);

    manager.AddPathAlias("x\\y.tga");
    manager.Clear();
    EXPECT_EQ(manager.registry.count, 0);
    EXPECT_EQ(manager.aliases.count, 0);
}

TEST_F(TextureManagerTest, PathAliasesFirstOneWins) {
    manager.AddPathAlias("a\\Wall.tga");
    manager.AddPathAlias("b\\wall.bmp");
    manager.AddPathAlias("c.d\\floor");  // a dot in a folder is no extension
    // The two walls share the key wall although folder and extension differ, so the second is
    // dropped and only wall and floor remain.
    ASSERT_EQ(manager.aliases.count, 2);
    const PathAlias* wall = manager.FindPathAlias("elsewhere\\WALL");
    ASSERT_NE(wall, nullptr);
    // The path loses its extension but keeps its case; the key is the lower-cased bare name.
    EXPECT_EQ(wall->path, "a\\Wall");
    EXPECT_EQ(wall->key, "wall");
    ASSERT_NE(manager.FindPathAlias("floor"), nullptr);
    EXPECT_EQ(manager.FindPathAlias("floor")->path, "c.d\\floor");
    EXPECT_EQ(manager.FindPathAlias("roof"), nullptr);

    // A request by the bare name loads the alias's file.
    data.Write("a\\wall.tga", TgaFile(2, 2));
    Texture* t = manager.GetTexture(0, "wall");
    // The record takes the alias's path, lower-cased, and that path is what the loader reads.
    EXPECT_EQ(t->name, "a\\wall");
    Load();
    EXPECT_NE(t->handle, 0);
}

TEST_F(TextureManagerTest, PathListsReadWriteAndScan) {
    // Blank lines and both kinds of line ending are accepted. The last entry has the key rock
    // again, so the first path for it stays and two aliases result.
    data.Write("lists\\txr.txt", "txr\\Rock.tga\r\n   \r\n\ntxr\\sub\\grass.bmp\nother\\rock.jpg\n");
    manager.LoadPathList("lists\\txr.txt");
    manager.LoadPathList("lists\\missing.txt");  // ignored
    ASSERT_EQ(manager.aliases.count, 2);

    manager.WritePathList("lists\\out.txt");
    std::ifstream in(data.dir / "lists" / "out.txt");
    std::stringstream text;
    text << in.rdbuf();
    // By key, grass comes before rock; sorted by path, Rock would come first. Extensions are not
    // written.
    EXPECT_EQ(text.str(), "txr\\sub\\grass\ntxr\\Rock\n");  // key order
    // No temporary file may be left beside the finished list.
    EXPECT_FALSE(std::filesystem::exists(data.dir / "lists" / "out.txt.tmp"));

    TextureManager scanned;
    // The files are empty because a scan only needs their names.
    data.Write("scan\\x\\one.tga", "");
    data.Write("scan\\two.bmp", "");
    data.Write("scan\\skip.txt", "");
    scanned.ScanPathAliases("scan", "*.tga");
    scanned.ScanPathAliases("scan", "*.bmp");
    // The second scan adds to the first, and skip.txt matches neither pattern.
    ASSERT_EQ(scanned.aliases.count, 2);
    ASSERT_NE(scanned.FindPathAlias("one"), nullptr);
    // The scan goes into subfolders and records the path with the scanned folder in front, without
    // the extension.
    EXPECT_EQ(scanned.FindPathAlias("one")->path, "scan\\x\\one");
}

}  // namespace

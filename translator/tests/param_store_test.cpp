/*
 * Tests ParamStore, which reads typed key/value records from a text file in the pars folder of a
 * temporary data root, keeps them as entries in memory and writes them back. The fixture sends
 * every message box into boxes_ as "text|caption", so a test can assert exactly which warnings
 * appeared. The helpers write a file, run Load then Save, and read back what reached the disk.
 * Golden files fix the saved format of each record type. Tests that must not write on destruction
 * set dirty to 0 first, because a loaded or changed store saves itself when destroyed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "platform/testing/message_box_hook.h"
#include "translator/param_store.h"
#include "translator/tests/temp_root.h"

namespace {

namespace fs = std::filesystem;

class ParamStoreTest : public TempDataRoot {
protected:
    void SetUp() override {
        TempDataRoot::SetUp();
        // Each box is recorded and answered with IDOK at once, so no warning waits for a user and
        // a test can compare the whole sequence.
        platform::SetMessageBoxTestHook([this](const std::string& text, const std::string& caption, int) {
            boxes_.push_back(text + "|" + caption);
            return platform::IDOK;
        });
    }
    void TearDown() override {
        // The hook captures this fixture, so it is cleared before the root goes away; otherwise a
        // later box would push into a destroyed vector.
        platform::SetMessageBoxTestHook({});
        TempDataRoot::TearDown();
    }
    // Load finds its file here: the test of loaded values shows name "CVolpraDlg" and folder root_
    // after Load.
    std::string StorePath() const { return root_ + "pars/CVolpraDlg.par"; }
    static std::string Golden(const char* name) {
        return Slurp(std::string(KAVREL_SOURCE_DIR) + "/translator/tests/data/" + name);
    }
    static std::string Text(const ParamStore& store, const char* key) {
        char buffer[256];
        std::memset(buffer, 'x', sizeof buffer);
        if (store.GetString(key, buffer) != 0) return "<none>";
        return buffer;
    }
    // Goes through the disk on purpose: the written text, not the in-memory state, is what the
    // tests compare.
    std::string LoadAndSave(const std::string& file) {
        Write(StorePath(), file);
        ParamStore store;
        store.Load();
        EXPECT_EQ(store.Save(), 0);
        return Slurp(StorePath());
    }

    std::vector<std::string> boxes_;
};

TEST_F(ParamStoreTest, EveryTypeLoadsAndSavesInItsFormat) {
    const std::string saved = Golden("all_types.saved.par");
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(LoadAndSave(Golden("all_types.par")), saved);
    // A file made on Windows reads the same.
    std::string crlf;
    // Turns every "\n" into "\r\n", e.g. "s a\n1\n" becomes "s a\r\n1\r\n"; the saved output must
    // still match the golden file byte for byte.
    for (char c : Golden("all_types.par")) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(LoadAndSave(crlf), saved);
    EXPECT_TRUE(boxes_.empty());
}

// The in-memory reading and writing are those of the file, and touch none.
TEST_F(ParamStoreTest, TextsReadAndWriteAsTheFileDoes) {
    const std::string saved = Golden("all_types.saved.par");
    const std::string unknown = "d a\n1\nq b\n2\n";
    // Every input, the empty one included, must give through LoadText and SaveText exactly what a
    // load and save through the file gives. For the "d a\n1\nq b\n2\n" input, reading stops at the
    // unknown type q, so both paths keep only "a".
    for (const std::string& file : {Golden("all_types.par"), unknown, std::string("s k\nv\r\nD\0x\n"), std::string()}) {
        ParamStore in_memory;
        in_memory.LoadText(file);
        std::string text;
        ASSERT_EQ(in_memory.SaveText(text), 0);
        EXPECT_EQ(LoadAndSave(file), text);
    }
    ParamStore store;
    store.LoadText(Golden("all_types.par"));
    std::string text;
    ASSERT_EQ(store.SaveText(text), 0);
    EXPECT_EQ(text, saved);
    // A default entry given type 'q' cannot be written, so SaveText fails with -2.
    store.entries.push_back({});
    store.entries.back().type = 'q';
    EXPECT_EQ(store.SaveText(text), -2);
}

TEST_F(ParamStoreTest, LoadedValuesAndTheirTypes) {
    Write(StorePath(), Golden("all_types.par"));
    ParamStore store;
    store.Load();
    EXPECT_EQ(store.name, "CVolpraDlg");
    EXPECT_EQ(store.folder, root_);
    // Load leaves the store dirty, so destruction saves the file again in the store's own format.
    EXPECT_EQ(store.dirty, 1);
    ASSERT_EQ(store.entries.size(), 13u);  // the second "count" overwrote the first
    std::string types;
    for (const ParamEntry& e : store.entries) types += e.type;
    EXPECT_EQ(types, "ddCflFVPrsTDL");
    EXPECT_EQ(store.entries[0].key, "count");
    int count;
    // Numeric values are kept as raw bytes; a 'd' entry holds an int at the start of value.
    std::memcpy(&count, store.entries[0].value.data(), sizeof count);
    EXPECT_EQ(count, 43);
    double pair;
    int pair_int;
    // Entry 6 has type 'V': a double followed directly by an int in one value buffer.
    std::memcpy(&pair, store.entries[6].value.data(), sizeof pair);
    std::memcpy(&pair_int, store.entries[6].value.data() + sizeof(double), sizeof pair_int);
    EXPECT_EQ(pair, 3.75);
    EXPECT_EQ(pair_int, 7);
    EXPECT_EQ(Text(store, "Путь"), "/home/врач/Протоколы/вход.txt");
    // The 'L' entry, like 'D', keeps its value in text rather than in value.
    EXPECT_EQ(store.entries[12].text, "a;b;c");
}

TEST_F(ParamStoreTest, ReadingStopsAtEmptyShortOrUnknownRecords) {
    struct Case {
        const char* name;
        std::string file;
        std::vector<std::string> keys;
        bool box;
    } cases[] = {
        {"empty line", "s a\n1\n\ns b\n2\n", {"a"}, false},
        {"two-character header", "s a\n1\ns\ns b\n2\n", {"a"}, false},
        {"header at the end", "s a\n1\nd", {"a"}, false},
        {"empty key skips to the next line", "s \ns b\n2\n", {"b"}, false},
        {"no value line", "s a\n1\ns b\n", {"a"}, false},
        {"unknown type", "s a\n1\nx k\n5\ns b\n2\n", {"a"}, true},
        {"value line at the end without line end", "s a\n1\ns b\n2", {"a", "b"}, false},
    };
    for (const Case& c : cases) {
        boxes_.clear();
        Write(StorePath(), c.file);
        ParamStore store;
        store.Load();
        std::vector<std::string> keys;
        for (const ParamEntry& e : store.entries) keys.push_back(e.key);
        EXPECT_EQ(keys, c.keys) << c.name;
        // Only the unknown type raises a box. The other cases end reading silently, and records
        // read before the stop are kept.
        EXPECT_EQ(boxes_, c.box ? std::vector<std::string>{"(96350923)Can't restore data (no type)|"}
                                : std::vector<std::string>{})
            << c.name;
        // Keeps destruction from writing the partly read store back over the test file.
        store.dirty = 0;
    }
}

TEST_F(ParamStoreTest, ValuesLongerThanTheirLimitKeepTheirStart) {
    // "т"[0] is the first byte of the two-byte UTF-8 letter, so the 300-character text is 300
    // bytes and the cut at 255 falls on a byte count.
    const std::string text(300, "т"[0]);
    const std::string long_text(6000, 'L');
    Write(StorePath(), "s short\n" + text + "\nD long\n" + long_text + "\nd after\n7\n");
    ParamStore store;
    store.Load();
    ASSERT_EQ(store.entries.size(), 3u);
    EXPECT_EQ(Text(store, "short"), text.substr(0, 255));
    // A 'D' text keeps its first 5119 characters. The record after it is still read, so the
    // overlong line does not end reading.
    EXPECT_EQ(store.entries[1].text, long_text.substr(0, 5119));
    ASSERT_EQ(store.Save(), 0);
    EXPECT_EQ(Slurp(StorePath()), "s short\n" + text.substr(0, 255) + "\nD long\n" +
                                      long_text.substr(0, 5119) + "\nd after\n7\n");
}

TEST_F(ParamStoreTest, LineEndsInsideATextStayOnOneLine) {
    {
        ParamStore store;
        // With no file, Load still sets name and folder, so the later Save has a path to write.
        store.Load();
        EXPECT_EQ(store.SetString("Source", "первая\r\nвторая\nтретья"), 0);
        EXPECT_EQ(Text(store, "Source"), "первая\r\nвторая\nтретья");
        EXPECT_EQ(store.Save(), 0);
    }
    // In the saved line, "\r\n" is written as \x03\x02 and a lone "\n" as \x02, so the text stays
    // on one line; reading turns them back.
    EXPECT_EQ(Slurp(StorePath()), "s Source\nпервая\x03\x02вторая\x02третья\n");
    ParamStore again;
    again.Load();
    EXPECT_EQ(Text(again, "Source"), "первая\r\nвторая\nтретья");
}

TEST_F(ParamStoreTest, SetStringKeepsAtMost255CharactersAndReplacesByKey) {
    ParamStore store;
    store.Load();
    store.SetString("a", std::string(300, 'z'));
    store.SetString("b", "2");
    // A second SetString of "a" replaces the value in place: the order stays a, b and the count
    // stays 2.
    store.SetString("a", "short");
    ASSERT_EQ(store.entries.size(), 2u);
    EXPECT_EQ(Text(store, "a"), "short");
    store.SetString("a", std::string(300, 'z'));
    EXPECT_EQ(Text(store, "a"), std::string(255, 'z'));
    EXPECT_EQ(store.Save(), 0);
    EXPECT_EQ(Slurp(StorePath()), "s a\n" + std::string(255, 'z') + "\ns b\n2\n");
}

TEST_F(ParamStoreTest, GetStringOfAMissingKeyLeavesTheBuffer) {
    ParamStore store;
    char buffer[256] = "unchanged";
    // A missing key returns -1 and writes nothing into the buffer.
    EXPECT_EQ(store.GetString("x", buffer), -1);
    store.SetString("X", "1");
    EXPECT_EQ(store.GetString("x", buffer), -1);  // keys are case-sensitive
    EXPECT_STREQ(buffer, "unchanged");
    store.dirty = 0;
}

TEST_F(ParamStoreTest, SaveResults) {
    ParamStore unnamed;
    unnamed.SetString("a", "1");
    // A store that was never loaded has no name, so Save fails with -1.
    EXPECT_EQ(unnamed.Save(), -1);
    unnamed.dirty = 0;

    ParamStore store;
    store.Load();
    store.SetString("a", "1");
    ASSERT_EQ(store.Save(), 0);
    EXPECT_EQ(store.dirty, 0);
    Write(StorePath(), "edited elsewhere");
    // After a successful save dirty is 0, so Save returns 0 without touching the file; the outside
    // edit survives.
    EXPECT_EQ(store.Save(), 0);  // nothing to write
    EXPECT_EQ(Slurp(StorePath()), "edited elsewhere");

    // An entry of an unknown type: a box, -2, the old file kept, still dirty.
    store.SetString("b", "2");
    store.entries.back().type = 'x';
    // An unwritable type aborts the save before the old file is replaced, and dirty stays 1 so a
    // later save retries.
    EXPECT_EQ(store.Save(), -2);
    EXPECT_EQ(boxes_, std::vector<std::string>{"(56350923)Can't save data (no type)|"});
    EXPECT_EQ(Slurp(StorePath()), "edited elsewhere");
    EXPECT_EQ(store.dirty, 1);
    store.entries.back().type = 's';

    // The file cannot be written: pars is not a folder.
    fs::remove_all(root_ + "pars");
    // A plain file named pars blocks the write: Save gives -1 and dirty stays 1.
    Write(root_ + "pars", "");
    EXPECT_EQ(store.Save(), -1);
    EXPECT_EQ(store.dirty, 1);
    fs::remove(root_ + "pars");
}

// Lines are read up to a bound: a longer one ends the reading with a box,
// and the records before it stay.
TEST_F(ParamStoreTest, ALineLongerThanTheBoundEndsTheReadingWithABox) {
    // The bound is 8191 characters. The box names the file and says that the records from the long
    // line on were not read.
    const std::string box = "Строка файла " + StorePath() + " длиннее 8191 знаков: записи начиная с нее не прочитаны|";
    // m_s_to is read; the 100000-byte value of m_s_from passes the bound, so m_s_from and
    // everything after it are dropped.
    Write(StorePath(), "s m_s_to\n/a.cpp\ns m_s_from\n" + std::string(100000, 'x') + "\ns m_lib_name\nq\n");
    {
        ParamStore store;
        store.Load();
        ASSERT_EQ(boxes_, std::vector<std::string>{box});
        EXPECT_EQ(Text(store, "m_s_to"), "/a.cpp");
        EXPECT_EQ(Text(store, "m_s_from"), "<none>");
        EXPECT_EQ(Text(store, "m_lib_name"), "<none>");
        store.dirty = 0;
    }
    // A long text that fits is read whole.
    boxes_.clear();
    // 5119 characters plus "\r\n" still fit in the bound, so no box appears and the record after
    // it is read.
    Write(StorePath(), "L k\n" + std::string(5119, 'y') + "\r\ns a\nb\n");
    {
        ParamStore store;
        store.Load();
        EXPECT_TRUE(boxes_.empty());
        EXPECT_EQ(Text(store, "a"), "b");
        store.dirty = 0;
    }
    // A store file that never ends a line.
    boxes_.clear();
    fs::remove(StorePath());
    // /dev/zero gives endless bytes with no line end. The bound makes Load stop with the same box
    // instead of reading forever.
    fs::create_symlink("/dev/zero", StorePath());
    ParamStore store;
    store.Load();
    EXPECT_EQ(boxes_, std::vector<std::string>{box});
    store.dirty = 0;
}

TEST_F(ParamStoreTest, DestructorSavesALoadedStore) {
    Write(StorePath(), "e k\n5\n");
    {
        ParamStore store;
        store.Load();
    }
    // The 'e' record comes back as 'd', showing that the destructor saved the loaded store in its
    // own format.
    EXPECT_EQ(Slurp(StorePath()), "d k\n5\n");
    {
        ParamStore store;
        store.Load();
        ASSERT_EQ(store.Save(), 0);
        store.SetString("k", "6");
        // Save cleared dirty and SetString set it again; clearing it by hand drops the change, so
        // the file keeps "5".
        store.dirty = 0;  // changes that are not to be kept
    }
    EXPECT_EQ(Slurp(StorePath()), "d k\n5\n");
}

TEST_F(ParamStoreTest, MissingFileLeavesTheStoreEmptyAndMakesTheFolder) {
    ParamStore store;
    store.Load();
    EXPECT_TRUE(store.entries.empty());
    EXPECT_TRUE(fs::is_directory(root_ + "pars"));
    // Saving an empty store writes an empty file.
    EXPECT_EQ(store.Save(), 0);
    EXPECT_EQ(Slurp(StorePath()), "");
}

// A run killed while it saved the store left its temporary file behind; the
// next start removes it and keeps the store and any other file.
TEST_F(ParamStoreTest, LoadRemovesTheStaleTemporaryOfAKilledSave) {
    Write(StorePath(), "s Поле\nзначение\n");
    Write(StorePath() + ".tmp-Q1w2E3", "s Поле\nнедописан");
    Write(root_ + "pars/other.par.tmp-Q1w2E3", "kept");
    ParamStore store;
    // Load removes only the temporary named after its own file; the other store's temporary stays,
    // and the real file's value is read.
    store.Load();
    EXPECT_FALSE(fs::exists(StorePath() + ".tmp-Q1w2E3"));
    EXPECT_EQ(Slurp(root_ + "pars/other.par.tmp-Q1w2E3"), "kept");
    EXPECT_EQ(Text(store, "Поле"), "значение");
}

}  // namespace

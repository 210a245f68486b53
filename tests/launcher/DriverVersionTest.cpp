#include <gtest/gtest.h>

#include "launcher/DriverVersionMgr.h"
#include "launcher/VersionText.h"
#include "platform/BVHelper.h"
#include "platform/PlatformTest.h"

using namespace Vesk::Plugins::UpdateSys;
using Vesk::Plugins::Common::BVHelper;

namespace {

struct DriverTables : VeskTest::PlatformTest {
    static std::string Relative(std::string_view name) { return "res/" + BVHelper::GetBVPath(name); }
    void WriteTables(const std::string& local, const std::string& server) {
        scratch.Write(Relative("DriverVersion_local.txt"), local);
        scratch.Write(Relative("DriverVersion.txt"), server);
        DriverVersionMgr::Instance().Init();
    }
    std::string LocalTable() const { return scratch.Read(Relative("DriverVersion_local.txt")); }
};

}  // namespace

TEST(VersionText, ParsesTableNumbersAndRefusesEscapingPaths) {
    const struct {
        const char* text;
        std::optional<std::int32_t> value;
    } numbers[] = {
        {"12", 12},
        {" 12 ", 12},
        {"+3", 3},
        {"-4", -4},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"2147483648", std::nullopt},
        {"1e3", std::nullopt},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"+", std::nullopt},
        {"0x10", std::nullopt},
        {"1 2", std::nullopt},
    };
    for (const auto& c : numbers) EXPECT_EQ(ParseTableInt(c.text), c.value) << '"' << c.text << '"';

    const struct {
        std::string_view path;
        bool contained;
    } paths[] = {
        {"a/b.ab", true},    {"a..b/c", true},   {"..a", true},
        {"a/.", true},       {"", false},        {"/a", false},
        {"\\a", false},      {"c:/a", false},    {"Z:a", false},
        {"..", false},       {"a/..", false},    {"a/../b", false},
        {"a\\..\\b", false}, {"a/..\\b", false}, {std::string_view("a\0b", 3), false},
    };
    for (const auto& c : paths) EXPECT_EQ(IsContainedRelativePath(c.path), c.contained) << c.path;
}

TEST_F(DriverTables, ReadsLinesAndSkipsBadOnesWithTheirErrorLine) {
    const struct {
        const char* line;
        const char* logged;  // null: read
    } cases[] = {
        {"a.ab,0123abcd,12,3", nullptr},
        {"a.ab,0123abcd,12,3\r", nullptr},
        {"a.ab,v,1", "非法的版本信息字符串（属性数不足4）：a.ab,v,1"},
        {"a.ab,v,1,2,3", "非法的版本信息字符串（属性数不足4）：a.ab,v,1,2,3"},
        {"a.ab", "非法的版本信息字符串（没有【,】分隔符）：a.ab"},
        {"a.ab,v,x,2", "非法的版本信息字符串（文件大小格式出错a.ab,v,x,2)"},
        {"a.ab,v,1,x", "非法的版本信息字符串（文件版本格式出错a.ab,v,1,x)"},
        {"../a.ab,v,1,2", "非法的版本信息字符串（文件路径出错../a.ab,v,1,2)"},
        {"/a.ab,v,1,2", "非法的版本信息字符串（文件路径出错/a.ab,v,1,2)"},
    };
    for (const auto& c : cases) {
        std::string line = c.line;
        for (auto& ch : line) ch = ch == '\r' ? ' ' : ch;
        const auto entry = DriverVersionEntry::StrToDriverVersionEntry(line);
        if (!c.logged) {
            ASSERT_TRUE(entry) << c.line;
            EXPECT_EQ(entry->filePath(), "a.ab");
            EXPECT_EQ(entry->byteSize(), 12);
            EXPECT_EQ(entry->svnVersion(), 3);
            EXPECT_TRUE(TakeLines().empty());
        } else {
            EXPECT_FALSE(entry) << c.line;
            EXPECT_TRUE(Logged(std::string("[ERROR]: ") + c.logged)) << c.line;
        }
    }
}

TEST_F(DriverTables, CollectsNewAndChangedFilesInServerOrderWithA64BitTotal) {
    WriteTables("b.ab,same,1,1\nc.ab,old,1,1\nkeep.ab,x,1,1",
                "a.ab,n1,2000000000,1\r\nb.ab,same,99,99\r\nc.ab,new,2000000000,1\r\nd.ab,UPPER,10,1\r\n"
                "a.ab,n2,2000000000,7\r\n");
    auto& mgr = DriverVersionMgr::Instance();
    std::vector<std::shared_ptr<DriverVersionEntry>> list;
    std::int64_t total = 0;
    mgr.CollectNeedToUpdateFiles(list, total);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]->filePath(), "a.ab");
    EXPECT_EQ(list[0]->version(), "n2");  // the last line's values, at the first line's place
    EXPECT_EQ(list[1]->filePath(), "c.ab");
    EXPECT_EQ(list[2]->filePath(), "d.ab");
    EXPECT_EQ(total, 4000000010);
    EXPECT_TRUE(Logged("DriverVersion(local)中不含此文件的版本：a.ab"));

    EXPECT_FALSE(mgr.IsNeedToUpdate("b.ab"));  // sizes and revisions are not compared
    EXPECT_FALSE(mgr.IsNeedToUpdate("keep.ab"));
    EXPECT_TRUE(mgr.IsNeedToUpdate("c.ab"));
    EXPECT_FALSE(mgr.IsTheSameVersionWithServer("d.ab", "upper"));
    EXPECT_TRUE(mgr.IsTheSameVersionWithServer("d.ab", "UPPER"));
    EXPECT_FALSE(mgr.IsTheSameVersionWithServer("none.ab", "x"));
    EXPECT_EQ(mgr.GetLocalSvnVersion("none.ab"), std::nullopt);
    EXPECT_TRUE(Logged("DriverVersion(local)中不含此文件的版本：none.ab"));
    EXPECT_EQ(mgr.GetLocalSvnVersion("c.ab"), "1");
}

TEST_F(DriverTables, MarkingRewritesTheWholeLocalTableInMapOrder) {
    WriteTables("b.ab,old,1,1\nkeep.ab,x,1,1", "a.ab,na,10,4\nb.ab,nb,20,5\nc.ab,nc,30,6\n");
    auto& mgr = DriverVersionMgr::Instance();
    mgr.MarkUpdated("b.ab");
    mgr.MarkUpdated("a.ab");
    mgr.MarkUpdated("missing.ab");  // not on the server: nothing changes
    EXPECT_EQ(LocalTable(), "b.ab,nb,20,5\nkeep.ab,x,1,1\na.ab,na,10,4");
    EXPECT_FALSE(mgr.IsNeedToUpdate("a.ab"));
    EXPECT_TRUE(mgr.IsNeedToUpdate("c.ab"));

    DriverVersionMgr::Release();
    DriverVersionMgr::Instance().Init();
    EXPECT_EQ(DriverVersionMgr::Instance().GetLocalVersion("a.ab"), "na");
}

TEST_F(DriverTables, WritesTheLocalTableAsAscii) {
    WriteTables("", "é/ü.ab,v,1,1\n");
    DriverVersionMgr::Instance().MarkUpdated("é/ü.ab");
    EXPECT_EQ(LocalTable(), "?/?.ab,v,1,1");
}

TEST_F(DriverTables, MissingTablesAreEmpty) {
    DriverVersionMgr::Instance().Init();
    std::vector<std::shared_ptr<DriverVersionEntry>> list;
    std::int64_t total = -1;
    DriverVersionMgr::Instance().CollectNeedToUpdateFiles(list, total);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(total, 0);
    EXPECT_FALSE(DriverVersionMgr::Instance().IsNeedToUpdate("a.ab"));
}

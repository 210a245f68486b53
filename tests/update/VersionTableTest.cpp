/*
 * Feeds version-table text through GameVersionEntryUtils and checks the entries read, the messages
 * logged for bad lines and the text written back. Table parses in its constructor and Written
 * turns the same members into text again, so one object shows both directions. The digest test at
 * the end parses nothing and needs no fixture.
 */
#include <gtest/gtest.h>

#include "platform/PlatformTest.h"
#include "update/GameVersionEntryUtils.h"

using namespace Vesk::VeskEngine::Base;

namespace {

struct Table {
    std::shared_ptr<GameMajorVersion> major;
    ResVerEntryMap res;
    UpdatePkgEntryMap pkgs;
    GameVersionConfigData config;

    explicit Table(std::string_view text) {
        GameVersionEntryUtils::LoadVersionsInfoFromStr(text, major, res, pkgs, config);
    }
    std::string Written() const { return GameVersionEntryUtils::GenLocalTableStr(major.get(), res, pkgs, config); }
};

using VersionTable = VeskTest::PlatformTest;

}  // namespace

TEST_F(VersionTable, ReadsEveryLineKindFromACrLfTable) {
    const Table t(
        "a/x.ab,0123abcd,12,3\r\n"
        "b.ab, 9f, 40 ,7 ,23,ignored\r\n"
        "\r\n"
        "c.ab,ff,1,2,notanumber\r\n"
        "#version,12,0,0\r\n"
        "#updatePackage_12_0_1.zip,aa,100,5\r\n"
        "#config,slience:1,gameVersionNum:4\r\n");
    // One message in all also means that the sixth field of b.ab and the unreadable type of c.ab
    // pass without a complaint.
    EXPECT_TRUE(TakeLines().size() == 1);  // the blank left of the empty CR LF line
    ASSERT_EQ(t.res.size(), 3u);
    const auto& a = *t.res.at("a/x.ab");
    EXPECT_EQ(a.version(), "0123abcd");
    EXPECT_EQ(a.byteSize(), 12);
    EXPECT_EQ(a.svnVersion(), 3);
    // Type 1 stands in when the fifth field is absent, and for c.ab when it is no number.
    EXPECT_EQ(a.resType(), 1);
    const auto& b = *t.res.at("b.ab");
    EXPECT_EQ(b.version(), " 9f");  // text fields keep their blanks
    EXPECT_EQ(b.byteSize(), 40);
    EXPECT_EQ(b.resType(), 23);
    EXPECT_EQ(t.res.at("c.ab")->resType(), 1);
    ASSERT_TRUE(t.major);
    EXPECT_EQ(t.major->version(), "12");
    ASSERT_EQ(t.pkgs.size(), 1u);
    EXPECT_EQ(t.pkgs.at("updatePackage_12_0_1.zip")->byteSize(), 100);
    EXPECT_EQ(t.config.GetValue("slience"), "1");
    EXPECT_EQ(t.config.GetValue("gameVersionNum"), "4 ");  // the carriage return's blank stays
    // Less is written than was read: the resource type (23 for b.ab) and the package's fourth
    // field (5) are dropped.
    EXPECT_EQ(t.Written(),
              "a/x.ab,0123abcd,12,3\nb.ab, 9f,40,7\nc.ab,ff,1,2\n#version,12,0,0\n"
              "#updatePackage_12_0_1.zip,aa,100\n#config,slience:1,gameVersionNum:4 \n");
}

TEST_F(VersionTable, LogsAndSkipsABadLine) {
    // 2147483648 is one above the largest signed 32-bit value. A version line needs exactly four
    // fields, a package line three or four. Package messages quote the line without its #, version
    // messages with it. Where the expected text ends after the reason, the quoted line is not
    // checked.
    const struct {
        const char* line;
        const char* logged;
    } cases[] = {
        {"noComma", "（没有【,】分隔符）：noComma"},
        {" #x", "（没有【,】分隔符）： #x"},  // a blank first makes it a resource line
        {"a.ab,v,1", "（属性数不足4）：a.ab,v,1"},
        {"a.ab,v,big,1", "（文件大小格式出错a.ab,v,big,1)"},
        {"a.ab,v,2147483648,1", "（文件大小格式出错"},
        {"a.ab,v,1,r", "（文件版本格式出错a.ab,v,1,r)"},
        {"/etc/x,v,1,1", "（文件路径出错/etc/x,v,1,1)"},
        {"\\x.ab,v,1,1", "（文件路径出错"},
        {"C:/x.ab,v,1,1", "（文件路径出错"},
        {"a/../../x.ab,v,1,1", "（文件路径出错"},
        {"a\\..\\x.ab,v,1,1", "（文件路径出错"},
        {"..,v,1,1", "（文件路径出错"},
        {"#version,1,0,0,0", "（属性数不足4）：#version,1,0,0,0"},
        {"#pkgNoComma", "（没有【,】分隔符）：pkgNoComma"},
        {"#p.zip,v", "（属性数不足4）：p.zip,v"},
        {"#p.zip,v,1,2,3", "（属性数不足4）：p.zip,v,1,2,3"},
        {"#p.zip,v,x", "（文件大小格式出错p.zip,v,x)"},
        {"#../p.zip,v,1", "（文件路径出错../p.zip,v,1)"},
    };
    for (const auto& c : cases) {
        // Good lines stand on both sides, so the counts of 1 show that reading keeps the earlier
        // entry and goes on past the bad line.
        const Table t(std::string("ok.ab,v,1,1\n") + c.line + "\n#ok.zip,v,1\n");
        EXPECT_TRUE(Logged(std::string("[ERROR]: 非法的版本信息字符串") + c.logged)) << c.line;
        EXPECT_EQ(t.res.size(), 1u) << c.line;
        EXPECT_EQ(t.pkgs.size(), 1u) << c.line;
    }
    // A NUL inside a path is refused too.
    const Table nul(std::string_view("ok.ab,v,1,1\na\0b.ab,v,1,1\n", 24));
    // The length is given because a view of the bare literal would end at the NUL; 24 is 12 bytes
    // per line, without the last newline.
    EXPECT_EQ(nul.res.size(), 1u);
}

TEST_F(VersionTable, LaterMajorVersionAndConfigurationLinesReplaceEarlierOnes) {
    EXPECT_EQ(Table("#version,1,0,0\n#version,2,0,0\n").major->version(), "2");
    // A malformed version line also clears the version read before it.
    EXPECT_FALSE(Table("#version,1,0,0\n#version,2,0,0,0\n").major);
    EXPECT_EQ(Table("#version,3,0,0,#config,a:1\n").major, nullptr);  // five fields: still a version line
    EXPECT_EQ(Table("#version,3,#config,0\n").major->version(), "3");

    // The second line replaces the whole map, so a and b go. It loses d:1:2 for its extra colon
    // and f for having none, but keeps e with an empty value.
    const Table config("#config,a:1,b:2\n#config,c:3,d:1:2,e:,f\n");
    EXPECT_EQ(config.config.ToConfigDataStr(), "#config,c:3,e:");
    EXPECT_EQ(Table("#config\n").Written(), "#config\n");
    EXPECT_EQ(Table("").Written(), "");
    EXPECT_FALSE(Table("").config.HasMap());
}

TEST_F(VersionTable, RepeatedPathKeepsItsFirstPlaceAndItsLastValues) {
    const Table t("a.ab,1,1,1\nb.ab,2,2,2\na.ab,3,3,3\n");
    EXPECT_EQ(t.Written(), "a.ab,3,3,3\nb.ab,2,2,2\n");
}

TEST_F(VersionTable, PackageFileListReadsEveryLineAsAResourceLine) {
    // Here # is simply part of the path, and b.ab is left out for having three fields.
    const auto list = GameVersionEntryUtils::GenResVerDictByStr("#a.ab,1,2,3\r\nb.ab,1,2\nc.ab,4,5,6\n");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.begin()->first, "#a.ab");
    EXPECT_EQ(list.at("c.ab")->svnVersion(), 6);
}

TEST(VersionText, GenVersionIsTheLowercaseMd5) {
    // The digest is that of three bytes, so AsBytes must leave out the literal's closing NUL.
    EXPECT_EQ(GameVersionEntryUtils::GenVersion(Tessel::AsBytes("abc")), "900150983cd24fb0d6963f7d28e17f72");
}

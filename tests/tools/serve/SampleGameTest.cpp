/*
 * Feeds SampleGame hand-encoded protobuf messages and compares its replies byte for byte. Answer
 * takes the sending client, its packet and the list of connected clients, and returns the replies
 * with their receivers. The game remembers who has logged in, so chat depends on an earlier login
 * by the same client and ends with Gone.
 */
#include <gtest/gtest.h>

#include <string>

#include "serve/SampleGame.h"

using Tessel::Bytes;
using Vesk::Serve::SampleGame;

namespace {

SampleGame::Packet Packet(std::uint8_t section, std::uint8_t method, const std::string& body) {
    return {100, section, method, Tessel::ToBytes(body)};
}

std::string Text(const Bytes& bytes) {
    return {bytes.begin(), bytes.end()};
}

}  // namespace

TEST(SampleGame, LogsInWithOneRoleAndRefusesAnEmptyAccount) {
    // In the bytes, 0a is field 1 and 12 is field 2, each followed by a length. The literals are
    // split after the length because "A" is a hex digit and would be read as part of the escape.
    SampleGame game;
    // Login {account: "Aria", token: "t"}
    auto replies = game.Answer(1,
                               Packet(1, 1,
                                      std::string("\x0a\x04"
                                                  "Aria"
                                                  "\x12\x01t")),
                               {1});
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].to, 1);
    EXPECT_EQ(replies[0].sectionId, 1);
    // The body checked next holds one role of 0x0b = 11 bytes: 3 for the id, 6 for the name, 2 for
    // the level. The id 10001 is 78 * 128 + 17, so its varint is 91 4e.
    EXPECT_EQ(replies[0].methodId, 1);
    // LoginReply {roles: [Role {id: 10001, name: "Aria", level: 12}]}, code 0 left out
    EXPECT_EQ(Text(replies[0].body), std::string("\x12\x0b\x08\x91\x4e\x12\x04"
                                                 "Aria"
                                                 "\x18\x0c"));

    // Holds field 2 alone, so the account is missing.
    replies = game.Answer(2, Packet(1, 1, std::string("\x12\x01t")), {1, 2});
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(Text(replies[0].body), std::string("\x08\x01"));  // code 1, no role
}

TEST(SampleGame, RelaysChatToEveryoneWithTheGuidesAnswerOnlyAfterALogin) {
    SampleGame game;
    const auto say = Packet(2, 1, std::string("\x0a\x02hi"));
    EXPECT_TRUE(game.Answer(1, say, {1, 2}).empty()) << "no chat before a login";
    game.Answer(1,
                Packet(1, 1,
                       std::string("\x0a\x01"
                                   "A")),
                {1, 2});

    const auto replies = game.Answer(1, say, {1, 2});
    // Two clients, two lines each: the spoken line to both first, then the guide's answer to both.
    ASSERT_EQ(replies.size(), 4u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(replies[i].to, static_cast<int>(i + 1));
        EXPECT_EQ(replies[i].sectionId, 2);
        EXPECT_EQ(replies[i].methodId, 2);
        EXPECT_EQ(Text(replies[i].body), std::string("\x0a\x01"
                                                     "A"
                                                     "\x12\x02hi"));  // ChatLine {speaker, text}
    }
    const std::string guide = Text(replies[2].body);
    // Tag, a length of 4 and the guide's name make up the six bytes.
    EXPECT_EQ(guide.substr(0, 6), std::string("\x0a\x04") + SampleGame::kGuide);
    EXPECT_NE(guide.find(SampleGame::kGuideHead), std::string::npos) << "the guide's line names its head";
    EXPECT_NE(guide.find("#L="), std::string::npos) << "and holds a link";
    EXPECT_EQ(replies[3].body, replies[2].body);
    // With one client connected, index 0 is the spoken line and index 1 the guide's.
    EXPECT_NE(Text(game.Answer(1, say, {1})[1].body), guide) << "the guide says something else next";

    game.Gone(1);
    EXPECT_TRUE(game.Answer(1, say, {1}).empty()) << "a client that went is logged out";
}

TEST(SampleGame, AnswersBrokenMessagesWithNothingAndEchoesOtherSections) {
    SampleGame game;
    // In turn: a length of 9 with 4 bytes left, a tag with no length, field number 0, wire type 7,
    // which doesn't exist, and a length whose varint never ends. The third has an explicit size
    // because it starts with a zero byte.
    for (const std::string& broken : {std::string("\x0a\x09"
                                                  "Aria"),
                                      std::string("\x0a"), std::string("\x00\x01", 2), std::string("\x0f\x01"),
                                      std::string("\x0a\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff")})
        EXPECT_TRUE(game.Answer(1, Packet(1, 1, broken), {1}).empty()) << broken.size();
    // Client 3 has not logged in; the echo needs no login.
    const auto echo = game.Answer(3, Packet(5, 7, "abc"), {3});
    ASSERT_EQ(echo.size(), 1u);
    EXPECT_EQ(echo[0].sectionId, 5);
    EXPECT_EQ(echo[0].methodId, 7);
    EXPECT_EQ(Text(echo[0].body), "abc");
}

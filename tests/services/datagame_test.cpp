/*
 * Exercises the `DataGame` record along the routes other code uses to reach it: plain members,
 * accessors that take an entry number, the field table, and the copy each world holds. The field
 * table is the common path, since reading it gives JSON and applying a config writes through it
 * under the same names. The config test runs in a set order: register the settings, load a
 * document, then apply it to a record. Bad documents are already refused at the load step.
 */
#include "services/DataGame.hpp"

#include <gtest/gtest.h>
#include <memory>

#include "engine/world.hpp"
#include "platform/fields.hpp"
#include "platform/services.hpp"
#include "scenes/service_objects.hpp"
#include "tests/support/driver_process.hpp"

namespace {

using game::DataGame;
using platform::Json;

TEST(DataGame, NewRecordHasTheDefaults) {
    DataGame d;
    EXPECT_EQ(d.rateUsCount, 1);
    EXPECT_EQ(d.maxNameLength, 20);
    EXPECT_EQ(d.inGameOn, 0);
    EXPECT_EQ(d.inGameDisplaySequenceCounter, 0);
    EXPECT_FALSE(d.b_editName);
    EXPECT_TRUE(d.m_userName.empty());
    EXPECT_EQ(d.inGameImage, nullptr);
    EXPECT_EQ(d.inGameImageOffline, nullptr);
}

TEST(DataGame, EntryViewsReachTheNumberedFields) {
    DataGame d;
    // The accessors hand back references, so assigning through them changes the member itself.
    // Entry 0 is the member without a digit; entry 4 is the one ending in 4.
    d.name(0) = "zero";
    d.linkAndroid(4) = "four";
    d.linkIOS(2) = "two";
    EXPECT_EQ(d.inGameName, "zero");
    EXPECT_EQ(d.inGameLink_Andoid4, "four");
    EXPECT_EQ(d.inGameLink_iOS2, "two");
    // Valid entries are 0 to 4, so 5 is the first one past the end and has to throw instead of
    // landing on some other field.
    EXPECT_THROW(d.image(5), std::out_of_range);
}

TEST(DataGame, FieldTableListsEveryFieldAndShowsPicturesBySize) {
    DataGame d;
    auto sprite = std::make_shared<engine::Sprite>();
    auto picture = std::make_shared<engine::Picture>();
    picture->width = 64;
    picture->height = 32;
    sprite->picture = picture;
    // Only the size is filled in and the pixels stay empty, which is enough because the table
    // reports a picture by its width and height.
    d.inGameImage2 = sprite;
    Json out = platform::Config::read("DataGame", [&](platform::Fields& f) { d.fields(f); });
    // Adding or dropping a field in `fields` changes this total, so the number has to move with
    // it.
    EXPECT_EQ(out.size(), 46u);
    EXPECT_EQ(out["inGameImage2"], Json::array({64, 32}));
    EXPECT_TRUE(out["inGameImage"].is_null());
    EXPECT_EQ(out["Intertialfrequency"], 0);
    EXPECT_EQ(out["m_userName"], "");
    for (const char* key : {"rateUsCount", "inGameCurentCount", "GAME_SCORE_NEW", "inGameImageOffline",
                            "inGameImageLink4", "inGameLink_iOS4", "inGameDisplaySequenceCounter",
                            "IntertialfrequencyGameOverCurentCount", "TovexAdsIsOn", "b_editName"})
        EXPECT_TRUE(out.contains(key)) << key;
}

TEST(DataGame, ConfigOverridesFieldsAndRejectsPicturesAndWrongTypes) {
    platform::Config config;
    DataGame::registerSettings(config);
    config.load(Json::parse(R"({"DataGame": {"maxNameLength": 12, "inGameName3": "X"}})"));
    DataGame d = DataGame::shipped();
    config.apply("DataGame", [&](platform::Fields& f) { d.fields(f); });
    EXPECT_EQ(d.maxNameLength, 12);
    EXPECT_EQ(d.inGameName3, "X");

    // A settings file is read more strictly than the feed: the string "12" is refused for a
    // whole-number field, where `feed::wholeNumber` would accept it.
    EXPECT_THROW(config.load(Json::parse(R"({"DataGame": {"maxNameLength": "12"}})")), platform::ConfigError);
    // Even null, which is how an unset picture reads, is refused as a setting.
    EXPECT_THROW(config.load(Json::parse(R"({"DataGame": {"inGameImage": null}})")), platform::ConfigError);
    EXPECT_THROW(config.load(Json::parse(R"({"DataGame": {"nope": 1}})")), platform::ConfigError);
}

TEST(DataGame, StateSectionShowsTheWorldsRecord) {
    support_test::TempDir dir;
    engine::World world;
    platform::Options o;
    o.dataDir = dir.path();
    o.logToStderr = false;
    platform::Services services(world, o);
    game::addServiceState(world);
    // `shared` has to return the world's own record by reference; with a copy, this write would
    // not show up in the state below.
    DataGame::shared(world).inGameDisplaySequenceCounter = 3;
    Json state = services.port().state();
    EXPECT_EQ(state["DataGame"]["inGameDisplaySequenceCounter"], 3);
    // Another world starts from the shipped record of its own.
    engine::World other;
    EXPECT_EQ(DataGame::shared(other).inGameDisplaySequenceCounter, 0);
    EXPECT_EQ(DataGame::shared(other).rateUsCount, DataGame::shipped().rateUsCount);
    // And a change in the other world leaves this world's record as it was.
    DataGame::shared(other).inGameDisplaySequenceCounter = 9;
    EXPECT_EQ(DataGame::shared(world).inGameDisplaySequenceCounter, 3);
    EXPECT_EQ(services.port().state()["DataGame"]["inGameDisplaySequenceCounter"], 3);
}

}  // namespace

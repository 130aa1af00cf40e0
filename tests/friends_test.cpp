// The friends list where only a fake JNIEnv or the simulator's counters show
// it: JNI calls that fail, local references, the 2000-record bound, and a
// throw in the middle of the walk.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/library_test.h"

namespace velmora_tests {
namespace {

using velmora_fake_jni::Fn;
using velmora_sim::Op;
using velmora_sim::Relationship;

std::vector<Relationship> numberedFriends(int count) {
    std::vector<Relationship> friends;
    for (int number = 1; number <= count; ++number) {
        friends.push_back({.id = static_cast<uint64_t>(number),
                           .displayName = "Friend " + std::to_string(number),
                           .avatarUrl = "https://cdn.example/" + std::to_string(number) + ".png"});
    }
    return friends;
}

class FriendsTest : public LibraryTest {
protected:
    void SetUp() override {
        velmora_sim::setRelationships(numberedFriends(5));
        signInInteractively();
    }
};

TEST_F(FriendsTest, FailingJniCallsGiveNullWithTheirExceptionPending) {
    for (Fn const failing : {Fn::FindClass, Fn::NewObjectArray, Fn::NewStringUTF}) {
        jvm.failNext(failing);
        EXPECT_EQ(friends(), std::nullopt) << velmora_fake_jni::nameOf(failing);
        EXPECT_TRUE(jvm.pendingException().has_value()) << velmora_fake_jni::nameOf(failing);
        jvm.clearPendingException();
        EXPECT_EQ(jvm.liveLocalRefs(), 0) << velmora_fake_jni::nameOf(failing);
    }
    EXPECT_EQ(friends()->size(), 5U);
}

TEST_F(FriendsTest, NoJniCallWhileTheSdkIsRead) {
    velmora_sim::blockNextCall(Op::GetRelationships);
    jvm.resetCalls();
    std::thread reader([this] {
        JNIEnv* readerEnv = jvm.env();
        readerEnv->DeleteLocalRef(VELMORA_NATIVE(nativeGetFriends)(readerEnv, nullptr));
    });
    ASSERT_TRUE(velmora_sim::waitUntilBlocked(Op::GetRelationships, std::chrono::seconds(10)));
    EXPECT_EQ(jvm.totalCalls(), 0);
    velmora_sim::unblock(Op::GetRelationships);
    reader.join();
}

TEST_F(FriendsTest, AFullListKeepsOnlyAFewLocalReferencesAlive) {
    velmora_sim::setRelationships(numberedFriends(2000));
    jvm.resetLocalRefHighWater();
    int const before = jvm.liveLocalRefs();
    ASSERT_EQ(friends()->size(), 2000U);
    EXPECT_LE(jvm.localRefHighWater() - before, 3);
    EXPECT_EQ(jvm.liveLocalRefs(), before);
}

TEST_F(FriendsTest, RelationshipsPastTheLimitAreNotRead) {
    velmora_sim::setRelationships(numberedFriends(2500));
    // Reading the type of the 2001st relationship would throw.
    velmora_sim::scriptFault({Op::RelationshipType, 2001, velmora_sim::ThrowKind::Standard, "read too far"});
    auto const records = friends();
    ASSERT_EQ(records->size(), 2000U);
    EXPECT_EQ(records->back(), "2000\tFriend 2000\t0\thttps://cdn.example/2000.png");
    EXPECT_EQ(diagnostics->text(), "");
}

TEST_F(FriendsTest, AThrowWhileTheFifthFriendIsReadKeepsTheFirstFour) {
    velmora_sim::scriptFault({Op::UserDisplayName, 5, velmora_sim::ThrowKind::Standard, "user vanished"});
    auto const records = friends();
    ASSERT_EQ(records->size(), 4U);
    EXPECT_EQ(records->front(), "1\tFriend 1\t0\thttps://cdn.example/1.png");
    EXPECT_EQ(diagnostics->text(), "[DiscordSDK] GetRelationships: user vanished\n");
}

TEST_F(FriendsTest, AThrowOfAnotherTypeGivesNullAndNothingEscapes) {
    velmora_sim::scriptFault({Op::UserStatus, 2, velmora_sim::ThrowKind::Other, ""});
    EXPECT_EQ(friends(), std::nullopt);
    EXPECT_EQ(jvm.liveLocalRefs(), 0);
    EXPECT_EQ(friends()->size(), 5U);
}

}  // namespace
}  // namespace velmora_tests

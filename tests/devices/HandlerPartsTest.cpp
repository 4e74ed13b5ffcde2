#include "devices/AnswerFence.h"
#include "devices/IntObjectRoute.h"
#include "devices/PendingKeys.h"
#include "model/InternalObjects.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(IntObjectRoute, InternalObjectsTable)
{
    struct Case {
        int cls, obj;
        IntAction action;
        int kind, arg;
        bool toFamily;
    };
    const Case cases[] = {
        {5, 14, IntAction::NONE, 0, 0, true},
        {8, 21, IntAction::NONE, 0, 0, true},
        {60000, 255, IntAction::NONE, 0, 0, true},
        {61034, 11, IntAction::NONE, 0, 0, true},
        {61021, 10, IntAction::NONE, 0, 0, true},
        {InternalObject::CLASS, InternalObject::NAME_COPY, IntAction::NONE, 0, 0, true},
        {InternalObject::CLASS, InternalObject::PRESET, IntAction::OBJECT_CALLBACK, 0, 0, false},
        {InternalObject::CLASS, InternalObject::PRESET_CHOSEN, IntAction::UPDATE_PRESET_NAME, 0, 0, false},
        {InternalObject::CLASS, InternalObject::STORE_PARAMETERS, IntAction::STORE_PARAMETERS, 0, 0, false},
        {InternalObject::CLASS, InternalObject::LOAD_PRESET, IntAction::LOAD_PRESET, 0, -1, false},
        {InternalObject::CLASS, InternalObject::RENAME_PRESET, IntAction::RENAME, 0, -1, false},
        {InternalObject::CLASS, InternalObject::LOAD_PRESET_1, IntAction::LOAD_PRESET, 0, 1, false},
        {InternalObject::CLASS, InternalObject::LOAD_PRESET_1 + 7, IntAction::LOAD_PRESET, 0, 8, false},
        {InternalObject::CLASS, InternalObject::LOAD_PRESET_1 + InternalObject::PRESET_COMMANDS, IntAction::NONE, 0, 0,
         true},
        {InternalObject::CLASS, InternalObject::RENAME_PRESET_1, IntAction::RENAME, 0, 1, false},
        {InternalObject::CLASS, InternalObject::RENAME_PRESET_1 + 7, IntAction::RENAME, 0, 8, false},
        {61001, 7, IntAction::HOOK73, 0, 0, false},
        {61001, 8, IntAction::HOOK75, 0, 0, false},
        {61001, 9, IntAction::HOOK77, 0, 0, false},
        {61001, 12, IntAction::REFRESH_PAGE, 3, 0, true},
        {61001, 42, IntAction::REFRESH_PAGE, 3, 3, true},
        {61001, 13, IntAction::NONE, 0, 0, false},
        {61002, 10, IntAction::COPY_BLOCK, 2, 0, true},
        {61002, 81, IntAction::PASTE_BLOCK, 2, 7, true},
        {61010, 32, IntAction::REFRESH_PAGE, 10, 2, true},
        {61011, 11, IntAction::PASTE_BLOCK, 4, 0, true},
        {61012, 50, IntAction::COPY_BLOCK, 9, 4, true},
        {61012, 13, IntAction::NONE, 0, 0, false},
        {61012, 90, IntAction::NONE, 0, 0, false},
        {61006, 10, IntAction::NONE, 0, 0, false},
        {61006, 100, IntAction::NONE, 0, 0, false},
        {61006, 200, IntAction::ASSIGN_SPEAKER, 0, 0, false},
        {61006, 207, IntAction::ASSIGN_SPEAKER, 0, 7, false},
        {61006, 208, IntAction::NONE, 0, 0, false},
        {61006, 303, IntAction::SPEAKER_MANAGER, 0, 3, true},
        {61003, 1, IntAction::NONE, 0, 0, true},
    };
    for (const Case& c : cases) {
        const IntObjectRoute r = RouteIntObject(c.cls, c.obj);
        EXPECT_EQ(r.action, c.action) << c.cls << "/" << c.obj;
        EXPECT_EQ(r.toFamily, c.toFamily) << c.cls << "/" << c.obj;
        if (c.action != IntAction::NONE) {
            EXPECT_EQ(r.kind, c.kind) << c.cls << "/" << c.obj;
            EXPECT_EQ(r.arg, c.arg) << c.cls << "/" << c.obj;
        }
    }
}

// Short queues are searched, long ones hashed: duplicates are dropped the same
// on both sides of the change and across it.
TEST(PendingKeys, DropsDuplicatesInShortAndLongQueuesAlike)
{
    for (uint32_t distinct : {1u, 63u, 64u, 65u, 300u}) {
        PendingKeys keys;
        std::vector<uint32_t> expected;
        for (uint32_t k = 0; k < distinct; ++k) {
            const uint32_t key = (k * 7919u) << 8; // scattered, as object keys are
            keys.Queue(key);
            keys.Queue(expected.empty() ? key : expected.front()); // an old one again
            expected.push_back(key);
        }
        for (uint32_t key : expected) // all of them again, after the change
            keys.Queue(key);
        EXPECT_EQ(keys.GetCount(), int(distinct));
        EXPECT_EQ(keys.TakeAll(), expected) << distinct << " keys";
        keys.Queue(expected.back()); // a taken key starts a new queue
        EXPECT_EQ(keys.TakeAll(), std::vector<uint32_t>{expected.back()});
        for (uint32_t key : expected) { // a long round again after a short one
            keys.Queue(key);
            keys.Queue(key);
        }
        EXPECT_EQ(keys.TakeAll(), expected) << distinct << " keys, again";
    }
}

TEST(PendingKeys, KeepsInsertionOrderWithoutDuplicatesAcrossThreads)
{
    PendingKeys keys;
    keys.Queue(7);
    keys.Queue(3);
    keys.Queue(7);
    keys.Queue(9);
    EXPECT_EQ(keys.TakeAll(), (std::vector<uint32_t>{7, 3, 9}));
    EXPECT_EQ(keys.GetCount(), 0);
    keys.Queue(7); // taken keys can be queued again
    EXPECT_EQ(keys.TakeAll(), (std::vector<uint32_t>{7}));

    // Four writers hammer 100 keys while the reader drains: every key shows
    // up, and never twice in one batch.
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([&keys] {
            for (int round = 0; round < 200; ++round)
                for (uint32_t k = 0; k < 100; ++k)
                    keys.Queue(k);
        });
    std::vector<int> seen(100, 0);
    for (int i = 0; i < 50; ++i) {
        std::vector<bool> inBatch(100, false);
        for (uint32_t k : keys.TakeAll()) {
            EXPECT_FALSE(inBatch[k]);
            inBatch[k] = true;
            ++seen[k];
        }
    }
    for (auto& w : writers)
        w.join();
    for (uint32_t k : keys.TakeAll())
        ++seen[k];
    for (int k = 0; k < 100; ++k)
        EXPECT_GE(seen[k], 1) << k;
}

TEST(AnswerFence, AnswerBelongsToItsOwnRead)
{
    AnswerFence f;
    const uint64_t first = f.Arm();
    EXPECT_FALSE(f.IsAnswered(first));
    // The first wait timed out; a second read goes out before the late answer arrives.
    const uint64_t second = f.Arm();
    EXPECT_EQ(f.Answer(), first); // late answer to the first read
    EXPECT_TRUE(f.IsAnswered(first));
    EXPECT_FALSE(f.IsAnswered(second));
    EXPECT_FALSE(f.IsOutstanding(first));
    EXPECT_TRUE(f.IsOutstanding(second));
    EXPECT_EQ(f.Answer(), second);
    EXPECT_TRUE(f.IsAnswered(second));
    EXPECT_FALSE(f.IsOutstanding(second));

    // A stray answer with nothing outstanding does not pre-answer the next read.
    EXPECT_EQ(f.Answer(), 0u);
    EXPECT_FALSE(f.IsOutstanding(0));
    const uint64_t third = f.Arm();
    EXPECT_FALSE(f.IsAnswered(third));

    // A read that could not be sent is forgotten: the next answer is the next read's.
    f.Disarm(third);
    const uint64_t fourth = f.Arm();
    f.Answer();
    EXPECT_TRUE(f.IsAnswered(fourth));
}

TEST(AnswerFence, ReadsOfALostLinkStayUnanswered)
{
    AnswerFence f;
    const uint64_t lost = f.Arm();
    EXPECT_TRUE(f.IsOutstanding(lost));
    f.ResetLink();
    EXPECT_FALSE(f.IsAnswered(lost));
    // Nothing sent before the loss is still on its way.
    EXPECT_FALSE(f.IsOutstanding(lost));
    const uint64_t fresh = f.Arm();
    f.Answer(); // the new link's answer belongs to the new read
    EXPECT_TRUE(f.IsAnswered(fresh));
    EXPECT_FALSE(f.IsAnswered(lost));
}

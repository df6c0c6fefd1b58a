/*
 * Checks how Pacer ties machine time to wall time. The first dueAt() puts the two in step, later
 * due times follow one for one from there, and dueBy() answers the reverse question. A lag beyond
 * kStallLag, or restart(), puts them in step anew.
 */
#include "platform/host/shared/pacer.h"

#include <gtest/gtest.h>

namespace sk {
namespace {

using namespace std::chrono_literals;

TEST(Pacer, FirstCallIsInStepAndLaterMachineTimeIsDueOneForOne) {
    Pacer pacer;
    EXPECT_EQ(pacer.dueAt(5 * kMillisecond, 100s), 100s);
    EXPECT_EQ(pacer.dueAt(6 * kMillisecond, 100s), 100s + 1ms);
    // Machine time 5 ms was put at 100 s, so machine time 0 lies at 100 s - 5 ms. The wall time of
    // this call does not enter the result.
    EXPECT_EQ(pacer.dueAt(3600 * kSecond, 100s + 5ms), 100s - 5ms + 3600s);
}

TEST(Pacer, TheMachineTimeDueByAWallTimeNeverPassesTheMachine) {
    Pacer pacer;
    EXPECT_EQ(pacer.dueBy(100s, 7 * kMillisecond), 7 * kMillisecond) << "not started";
    pacer.dueAt(0, 100s);
    EXPECT_EQ(pacer.dueBy(100s + 5ms, 20 * kMillisecond), 5 * kMillisecond);
    EXPECT_EQ(pacer.dueBy(100s + 30ms, 20 * kMillisecond), 20 * kMillisecond) << "machine behind";
    pacer.restart();
    EXPECT_EQ(pacer.dueBy(200s, 21 * kMillisecond), 21 * kMillisecond);
}

TEST(Pacer, ASmallLagIsCaughtUpAndNotForgotten) {
    Pacer pacer;
    pacer.dueAt(0, 0s);
    // A lag of exactly kStallLag is not yet a stall: the due time stays in the past, which lets
    // the machine catch up.
    EXPECT_EQ(pacer.dueAt(10 * kMillisecond, 10ms + Pacer::kStallLag), 10ms);
    EXPECT_EQ(pacer.dueAt(20 * kMillisecond, 10ms + Pacer::kStallLag), 20ms);
}

TEST(Pacer, AStallMovesTheOriginInsteadOfRacing) {
    Pacer pacer;
    pacer.dueAt(0, 0s);
    const WallTime late = 10ms + Pacer::kStallLag + 1ns;
    EXPECT_EQ(pacer.dueAt(10 * kMillisecond, late), late);
    EXPECT_EQ(pacer.dueAt(11 * kMillisecond, late), late + 1ms);
}

TEST(Pacer, RestartBringsTheMachineBackInStepAfterAPause) {
    Pacer pacer;
    pacer.dueAt(0, 0s);
    pacer.restart();
    EXPECT_EQ(pacer.dueAt(kSecond, 60s), 60s);
    EXPECT_EQ(pacer.dueAt(2 * kSecond, 60s), 61s);
}

TEST(Pacer, MachineTimeKeepsToTheWallClockOverAnHourOfJitter) {
    // Each step the machine reaches the next millisecond a little before or after it is due;
    // the due times never drift from the first call's origin.
    Pacer pacer;
    const WallTime start = 7s;
    for (MachineTime t = 0; t <= 3600 * kSecond; t += kMillisecond) {
        // The jitter runs from -300 to +300 microseconds in steps of 100. At t = 0 it is 3 * 100 -
        // 300 = 0, so the first call sets the origin at exactly start.
        const WallTime jitter = std::chrono::microseconds((t / kMillisecond + 3) % 7 * 100 - 300);
        ASSERT_EQ(pacer.dueAt(t, start + WallTime(t) + jitter), start + WallTime(t));
    }
}

}  // namespace
}  // namespace sk

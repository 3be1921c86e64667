// One test body for every backend: what the platform above the seam relies on, whichever desktop
// is below it. Each backend's test program instantiates the suite with a desktop of its own:
//
//   struct MyDesktop {
//       static bool Available();                    // false: the suite is skipped, with why
//       static const char* Unavailable();
//       // The bare desktop (no scripted user: boxes stand until a verb answers them).
//       std::unique_ptr<Backend> StartDesktop();
//       static constexpr bool ShowsPixels = ...;    // the screen can be read back
//       // The client area of the window put at left, top, as the screen shows it (at 96 DPI).
//       std::vector<std::uint32_t> Shown(Backend&, WindowId, int left, int top, int width, int height);
//       static constexpr bool BlocksInput = ...;    // windows can be asked whether they take input
//       bool TakesInput(Backend&, WindowId);
//   };
//   INSTANTIATE_TYPED_TEST_SUITE_P(My, BackendConformance, MyDesktop, DesktopName);
//
// A new backend (macOS, say) gets every scenario by writing its desktop.
#pragma once

#include "platform/backend/Backend.h"
#include "platform/services/BackendFactory.h"
#include "support/PumpBackend.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kv::test {

inline BoxRequest ConformanceConfirmation(const std::string& text = "情報ページを開きますか？")
{
    BoxRequest request;
    request.kind = BoxKind::Confirm;
    request.caption = "確認";
    request.text = text;
    request.icon = BoxIcon::Question;
    request.buttons = {{"はい(&Y)", 6}, {"いいえ(&N)", 7}};
    request.defaultButton = 0;
    request.cancelButton = 1;
    return request;
}

// A picture in which neighbouring pixels differ, so that a shifted, scaled or swapped copy shows.
inline std::vector<std::uint32_t> ConformancePattern(int width, int height)
{
    std::vector<std::uint32_t> pixels(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[std::size_t(y * width + x)] = std::uint32_t(x * 7 % 256) << 16
                | std::uint32_t(y * 11 % 256) << 8 | std::uint32_t((x + y) % 256);
    return pixels;
}

template <typename Desktop> class BackendConformance : public testing::Test {
protected:
    void SetUp() override
    {
        if (!Desktop::Available())
            GTEST_SKIP() << Desktop::Unavailable();
        m_environment.Set("KELVANE_ANSWER_DELAY_MS", "50");
    }

    // The backend as the program has it: the scripted user in front when `answers` is set.
    std::unique_ptr<Backend> Start(const std::optional<std::string>& answers = std::nullopt)
    {
        auto desktop = m_desktop.StartDesktop();
        EXPECT_NE(desktop, nullptr);
        if (!desktop || !answers)
            return desktop;
        m_environment.Set("KELVANE_ANSWERS", *answers);
        return WithScriptedUserFromSettings(std::move(desktop));
    }

    // The events until `box` is answered, its answer last; nothing when a bounded while passes.
    static std::optional<int> AnswerOf(Backend& backend, BoxId box, int rounds = 200)
    {
        for (int round = 0; round < rounds; ++round) {
            backend.WaitUntil(backend.NowMs() + 50);
            for (const BackendEvent& event : backend.TakeEvents())
                if (event.kind == BackendEvent::Kind::BoxAnswered && event.box == box)
                    return event.result;
        }
        return std::nullopt;
    }

    Desktop m_desktop;
    ScopedEnvironment m_environment;
};

TYPED_TEST_SUITE_P(BackendConformance);

TYPED_TEST_P(BackendConformance, WaitingEndsAtTheDeadlineWithNothingHappening)
{
    auto backend = this->Start();
    ASSERT_TRUE(backend);
    const std::int64_t start = backend->NowMs();
    backend->WaitUntil(start + 120);
    EXPECT_GE(backend->NowMs(), start + 120);
    EXPECT_TRUE(backend->TakeEvents().empty());
    EXPECT_GT(backend->PrimaryScreenSize().width, 0);
    EXPECT_GT(backend->PrimaryScreenSize().height, 0);
}

TYPED_TEST_P(BackendConformance, ShownPixelsAreThePresentedFramebuffer)
{
    if constexpr (!TypeParam::ShowsPixels) {
        GTEST_SKIP() << "this desktop's screen cannot be read back";
    } else {
        auto backend = this->Start();
        ASSERT_TRUE(backend);
        constexpr int width = 48, height = 32;
        const WindowId window = backend->CreateNativeWindow({"Kelvane！", true, true}, 20, 20);
        backend->SetClientSize(window, width, height);
        backend->MoveWindow(window, 100, 80);
        backend->SetWindowVisible(window, true);
        // Presented from a wider buffer: only `width` pixels of each row are the window's.
        constexpr int stride = width + 5;
        const auto wide = ConformancePattern(stride, height);
        backend->PresentClient(window, {wide.data(), width, height, stride});
        std::vector<std::uint32_t> expected;
        for (int y = 0; y < height; ++y)
            expected.insert(expected.end(), wide.begin() + y * stride, wide.begin() + y * stride + width);
        std::vector<std::uint32_t> shown;
        EXPECT_TRUE(PumpBackend(*backend,
            [&] {
                shown = this->m_desktop.Shown(*backend, window, 100, 80, width, height);
                return shown == expected;
            }))
            << "first pixel shown " << std::hex << (shown.empty() ? 0u : shown[0]) << ", presented "
            << expected[0];
        backend->DestroyNativeWindow(window);
    }
}

TYPED_TEST_P(BackendConformance, TheScriptedUserAnswersBoxesInTurn)
{
    auto backend = this->Start("yes,no,close,ok");
    ASSERT_TRUE(backend);
    const WindowId window = backend->CreateNativeWindow({"Kelvane！", true, true}, 40, 30);
    backend->SetWindowVisible(window, true);
    for (const int expected : {6, 7, BoxClosedResult, 6}) {
        SCOPED_TRACE(expected);
        EXPECT_EQ(this->AnswerOf(*backend, backend->OpenBox(ConformanceConfirmation())), expected);
    }
    backend->DestroyNativeWindow(window);
}

TYPED_TEST_P(BackendConformance, ABoxLeftStandingWaitsForItsAnswerAndTheOtherBoxesToo)
{
    auto backend = this->Start();
    ASSERT_TRUE(backend);
    const WindowId window = backend->CreateNativeWindow({"Kelvane！", true, true}, 40, 30);
    backend->SetWindowVisible(window, true);
    const BoxId first = backend->OpenBox(ConformanceConfirmation("一つ目"));
    const BoxId second = backend->OpenBox(ConformanceConfirmation("二つ目"));
    // Nobody answers: a while passes and both stand.
    EXPECT_EQ(this->AnswerOf(*backend, first, 4), std::nullopt);
    if constexpr (TypeParam::BlocksInput)
        EXPECT_FALSE(this->m_desktop.TakesInput(*backend, window)) << "input while two boxes are open";
    backend->PressBoxButton(second, 1);
    EXPECT_EQ(this->AnswerOf(*backend, second), 7);
    if constexpr (TypeParam::BlocksInput)
        EXPECT_FALSE(this->m_desktop.TakesInput(*backend, window)) << "input while a box is still open";
    backend->PressBoxButton(first, std::nullopt);
    EXPECT_EQ(this->AnswerOf(*backend, first), BoxClosedResult);
    if constexpr (TypeParam::BlocksInput)
        EXPECT_TRUE(PumpBackend(*backend, [&] { return this->m_desktop.TakesInput(*backend, window); }))
            << "no input once every box is answered";
    backend->DestroyNativeWindow(window);
}

TYPED_TEST_P(BackendConformance, TheCloseBoxAsksThePlatformAndTheWindowStays)
{
    auto backend = this->Start();
    ASSERT_TRUE(backend);
    const WindowId first = backend->CreateNativeWindow({"Kelvane！", true, true}, 40, 30);
    const WindowId second = backend->CreateNativeWindow({"Kelvane！", true, true}, 40, 30);
    backend->SetWindowVisible(first, true);
    backend->SetWindowVisible(second, true);
    backend->ClickCloseBox(second);
    std::vector<BackendEvent> events;
    PumpBackend(*backend, [&] {
        for (const BackendEvent& event : backend->TakeEvents())
            events.push_back(event);
        return !events.empty();
    });
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, BackendEvent::Kind::CloseRequested);
    EXPECT_EQ(events[0].window, second);
    backend->DestroyNativeWindow(second);
    backend->DestroyNativeWindow(first);
}

// Names the instantiation's one desktop, for readable test names.
struct DesktopName {
    template <typename Desktop> static std::string GetName(int) { return "desktop"; }
};

REGISTER_TYPED_TEST_SUITE_P(BackendConformance, WaitingEndsAtTheDeadlineWithNothingHappening,
    ShownPixelsAreThePresentedFramebuffer, TheScriptedUserAnswersBoxesInTurn,
    ABoxLeftStandingWaitsForItsAnswerAndTheOtherBoxesToo, TheCloseBoxAsksThePlatformAndTheWindowStays);

} // namespace kv::test

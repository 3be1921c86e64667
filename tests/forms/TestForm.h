// A small form for the forms tests, loaded from its own description: a hidden 200×100 tool window
// with a 20 ms timer. Its creation and tick handlers run what the test installed with
// TestFormHooks before creating it.
#pragma once

#include "platform/forms/FormResources.h"
#include "platform/forms/TForm.h"
#include "platform/forms/TTimer.h"

#include <functional>

class TTestForm;

// Installs the handlers' bodies for the forms created while it lives.
struct TestFormHooks {
    std::function<void(TTestForm&)> create;
    std::function<void(TTestForm&)> tick;

    TestFormHooks() { current = this; }
    ~TestFormHooks() { current = nullptr; }
    TestFormHooks(const TestFormHooks&) = delete;
    TestFormHooks& operator=(const TestFormHooks&) = delete;

    static inline TestFormHooks* current = nullptr;
};

class TTestForm : public kv::TForm {
public:
    kv::TTimer* Timer1 = nullptr;

    explicit TTestForm(kv::TComponent* owner)
        : kv::TForm(owner)
    {
        static const bool registered = [] {
            kv::RegisterFormDescription("TTESTFORM", R"(
object TestForm: TTestForm
  Left = 100
  Top = 50
  BorderStyle = bsToolWindow
  Caption = 'Test'
  ClientWidth = 200
  ClientHeight = 100
  OnCreate = FormCreate
  object Timer1: TTimer
    Interval = 20
    OnTimer = Timer1Timer
  end
end
)");
            return true;
        }();
        (void)registered;
        PublishField("Timer1", Timer1);
        PublishMethod("FormCreate", [this](kv::TObject*) { Run(&TestFormHooks::create); });
        PublishMethod("Timer1Timer", [this](kv::TObject*) { Run(&TestFormHooks::tick); });
        LoadFormDescription("TTestForm");
    }

private:
    void Run(std::function<void(TTestForm&)> TestFormHooks::*hook)
    {
        if (TestFormHooks::current && TestFormHooks::current->*hook)
            (TestFormHooks::current->*hook)(*this);
    }
};

#pragma once
// The card program's windows in this process, built as the program builds them (see
// shell_program_fixture.h).
#include "card/shell/card_commands.h"
#include "card/shell/card_menus.h"
#include "card/shell/card_window.h"
#include "custlib/badging_settings.h"
#include "programs/lunmar/resources/lunmar_resources.h"
#include "tests/dbshell/shell/shell_program_fixture.h"

namespace orvessa::test {

using CardOperator = ShellOperator;

class CardWindowTest : public ShellProgramTest {
protected:
    CardWindowTest() : ShellProgramTest("Access Control", "lunmar") {}

    std::unique_ptr<DatabaseApp> makeApp(int &argc, char **argv) override {
        RegisterLunmarResources();
        return std::make_unique<DatabaseApp>(argc, argv, CardProgram(), RespondToCardCommands);
    }
    CardDataWindow &start() {
        startProgram();
        return window();
    }
    CardDataWindow &startLoggedOn(const std::string &user) {
        queueLogon(user);
        CardDataWindow &w = start();
        EXPECT_EQ(w.UserId(), user) << "logon of " << user;
        return w;
    }
    CardDataWindow &window() const { return *static_cast<CardDataWindow *>(frame()->Client()); }
    // The commands of the ten that are enabled, in id order.
    std::vector<int> enabledCommands() const {
        std::vector<int> on;
        for (int id = card::CmPreferences; id <= card::CmHolidays; ++id)
            if (enabled(id))
                on.push_back(id);
        return on;
    }
    // The first four pop-ups, "1" for enabled: "1011".
    std::string popups() const {
        std::string states;
        for (int position = card::GeneralPopup; position <= card::SchedulesPopup; ++position)
            states += popupEnabled(position) ? '1' : '0';
        return states;
    }
};

} // namespace orvessa::test

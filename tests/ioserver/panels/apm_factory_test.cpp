// Which class each APM row makes, and the network's use of the one factory: the model
// classes registered there are the ones the network makes, the elevator by its floors.
#include "ioserver/panels/apm_factory.h"
#include "tests/ioserver/networks/network_fixture.h"

namespace orvessa::test {
namespace {

// Floors matter for "4420k" alone: "12" leaves a 4420p what it is. A leading blank is accepted,
// but "8x", "-8", an empty text and numbers outside 1 to 64 give the plain Apm4420k. Types are
// matched by case, and an unknown one, such as "4420E" or "", falls back to Apm4410.
TEST(ApmFactory, TheClassFollowsTheTypeAndAnElevatorHasOneToSixtyFourFloors) {
    const struct {
        const char *type, *floors;
        ApmClass expected;
    } cases[] = {
        {"4410", "", ApmClass::Apm4410},       {"4420", "", ApmClass::Apm4420},
        {"4420e", "", ApmClass::Apm4420e},     {"4420p", "12", ApmClass::Apm4420p},
        {"4420k", "1", ApmClass::Elevator},    {"4420k", "64", ApmClass::Elevator},
        {"4420k", " 8", ApmClass::Elevator},   {"4420k", "0", ApmClass::Apm4420k},
        {"4420k", "65", ApmClass::Apm4420k},   {"4420k", "", ApmClass::Apm4420k},
        {"4420k", "8x", ApmClass::Apm4420k},   {"4420k", "-8", ApmClass::Apm4420k},
        {"4430", "", ApmClass::Apm4410},       {"", "", ApmClass::Apm4410},
        {"4420E", "", ApmClass::Apm4410},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ApmClassFor(c.type, c.floors), c.expected) << "\"" << c.type << "\" floors \"" << c.floors << "\"";
}

// Registers a maker for every class that notes which class made each APM.
struct TaggingFactory {
    // The loop relies on Elevator being the last value of ApmClass; a class added after it would
    // get no maker here. The makers hold this, so the object has to stay in place while they are
    // registered.
    TaggingFactory() {
        for (int i = 0; i <= static_cast<int>(ApmClass::Elevator); ++i)
            RegisterApmClass(static_cast<ApmClass>(i), [this, i](IONetwork &network, const std::string &name) {
                // Notes the class that was asked for. The object returned is a plain IOApm
                // whichever it was, so the tag, not the object's type, is what the test can check.
                made[name] = static_cast<ApmClass>(i);
                return std::make_unique<IOApm>(network, name, false);
            });
    }
    // Replaces the makers, which would otherwise point at a destroyed object and carry over into
    // later tests.
    ~TaggingFactory() {
        for (int i = 0; i <= static_cast<int>(ApmClass::Elevator); ++i)
            RegisterApmClass(static_cast<ApmClass>(i), nullptr);
    }
    std::map<std::string, ApmClass> made;
};

// The row belongs to an APM through its name and the network "North", so the name must be the one
// given to addApm.
void addFloors(const std::string &apm, const std::string &floors, const std::string &modules = {}) {
    pxAPM4420kRecord row;
    row.SetText("Name", apm);
    row.SetText("Network", "North");
    row.SetText("Floors", floors);
    row.SetText("Input Modules", modules);
    pxAPM4420k table;
    ASSERT_TRUE(table.Insert(row));
}

TEST(ApmFactory, TheNetworkMakesEachRowByItsTypeAndFloors) {
    // Declared before the rig so that it is destroyed after it, and in place before makeNetwork()
    // leads to the first APM being made.
    TaggingFactory factory;
    NetworkRig rig;
    rig.addNetwork({});
    rig.addApm({.name = "Lift", .address = 2, .type = "4420k"});
    rig.addApm({.name = "Keypad", .address = 3, .type = "4420k"});
    rig.addApm({.name = "Old", .address = 4, .type = "4410"});
    rig.addApm({.name = "Odd", .address = 6, .type = "4430"});
    rig.addApm({.name = "Spare", .address = 7, .reserved = "Y"});
    rig.addApm({.name = "Pending", .address = 8, .initialized = "P"});
    // Both rows are of type 4420k; the floors alone part them. 16 makes "Lift" an elevator, 0
    // leaves "Keypad" a plain Apm4420k.
    addFloors("Lift", "16", "2");
    addFloors("Keypad", "0");
    rig.makeNetwork();
    ASSERT_TRUE(rig.net->SelectNetwork("North", 0, ""));
    ASSERT_TRUE(rig.runUntil([&] { return rig.net->networkEnabled(); }));

    EXPECT_EQ(factory.made, (std::map<std::string, ApmClass>{{"Lift", ApmClass::Elevator},
                                                             {"Keypad", ApmClass::Apm4420k},
                                                             {"Old", ApmClass::Apm4410},
                                                             {"Odd", ApmClass::Apm4410},
                                                             {"Pending", ApmClass::Apm4420}}))
        << "a reserved row makes nothing";
    // The unknown type 4430 does not cost the APM its place: it is made as a 4410, and one
    // exception under its own path tells of it.
    const auto typeErrors = rig.publisher.withCode(IOApm::kApmGeneralError);
    ASSERT_EQ(typeErrors.size(), 1u);
    EXPECT_EQ(typeErrors[0].text, "APM Type does not exist");
    EXPECT_EQ(typeErrors[0].path, "North@Odd");
    EXPECT_EQ(rig.net->FindApm("Odd")->model(), APM_4410);
    // Mended: it counted as done, though its line may never have left.
    EXPECT_EQ(rig.apmField("Pending", "Initialized"), "N") << "a pending initialize is done again";

    // The list, in address order: once the APMs are enabled, the model text and, for the
    // keypad models, the modules.
    ASSERT_TRUE(rig.runUntil([&] { return rig.net->networkActive(); }));
    const ApmList &list = rig.net->apmList();
    // Six rows less the reserved "Spare". By address they run 2, 3, 4, 6, 8, so index 0 is "Lift"
    // and index 2 is "Old", the 4410.
    ASSERT_EQ(list.size(), 5);
    const IOApm *lift = rig.net->FindApm("Lift");
    EXPECT_EQ(list.at(0).apm, lift);
    EXPECT_EQ(list.at(0).data, "Lift  2\t2");
    EXPECT_EQ(list.at(0).columns[3], "4420k");
    EXPECT_EQ(list.at(0).columns[5], "2");
    EXPECT_EQ(list.at(2).columns[3], "4410");
    EXPECT_EQ(lift->iconBase(), "APM4420kS");
}

} // namespace
} // namespace orvessa::test

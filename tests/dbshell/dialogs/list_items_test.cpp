// The network and APM list items: the model and protocol words, the network item's transfer
// buffer and defaults, and item equality by columns.
#include "common/pxtables/pxtables.h"
#include "dbshell/dialogs/apm_data.h"
#include "dbshell/zones/apm_model.h"
#include "dbshell/dialogs/list_items.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Only Name and Type are set; a test that needs Description, Site Code or Phone Number adds them
// to the row itself.
pxNetworkRecord networkRow(const char *name, const char *type) {
    pxNetworkRecord row;
    row.SetText("Name", name);
    row.SetText("Type", type);
    return row;
}

// Reads from the offset up to the next zero byte, so a text stored without its terminator would
// run on into what follows and fail the comparison.
std::string at(const NetworkData::TransferBuffer &buffer, std::size_t offset) { return buffer.data() + offset; }

} // namespace

TEST(ListItems, ModelAndProtocolWordsGiveTheirCodes) {
    struct Case {
        const char *word;
        int model, protocol;
    };
    // "4410/4420" is a protocol word only: model 0, protocol 1, the same protocol code as "4410".
    // Case counts, so "4420e" gives 3 where "4420E" gives 0; an empty or null word gives 0 as
    // well.
    const Case cases[] = {{"4410/4420", 0, 1}, {"4410", 1, 1}, {"4420", 2, 2},   {"4420e", 3, 3}, {"4420p", 4, 4},
                          {"4420k", 5, 5},     {"4420E", 0, 0}, {"4420x", 0, 0}, {"", 0, 0},      {nullptr, 0, 0}};
    for (const Case &c : cases) {
        // A std::string must not be built from a null pointer, so the null case gets its own name.
        const std::string name = c.word ? std::string("\"") + c.word + '"' : "null";
        EXPECT_EQ(ApmModelCode(c.word), c.model) << name;
        EXPECT_EQ(ApmProtocolCode(c.word), c.protocol) << name;
    }
}

TEST(ListItems, AnUnknownWordLeavesTheApmItemsCodesAsTheyWere) {
    APMData apm;
    EXPECT_TRUE(SetApmModelField(apm, "4420p"));
    EXPECT_TRUE(apm.SetProtocolCode("4410/4420"));
    // A refused word returns false and must not write 0 over the codes set above: model stays 4
    // from "4420p", protocol stays 1 from "4410/4420".
    EXPECT_FALSE(SetApmModelField(apm, "4420x"));
    EXPECT_FALSE(SetApmModelField(apm, "4410/4420")) << "a protocol word, not a model";
    EXPECT_FALSE(apm.SetProtocolCode("Dialup"));
    EXPECT_EQ(apm.model, 4);
    EXPECT_EQ(apm.protocolCode, 1);
}

TEST(ListItems, NetworkItemsOfOneNameAreEqualWhateverTheirType) {
    const NetworkData direct(networkRow("Plant", "Direct")), dialup(networkRow("Plant", "Dialup"));
    const NetworkData other(networkRow("Annex", "Direct")), added(NetworkData::kDialup);
    EXPECT_EQ(direct.TypeCode(), 2);
    EXPECT_EQ(dialup.TypeCode(), 1);
    // The type word is matched with its case: "Direct" gives 2, "direct" falls to 0.
    EXPECT_EQ(NetworkData(networkRow("Plant", "direct")).TypeCode(), 0);
    EXPECT_TRUE(ItemDataEqual(direct, dialup));
    EXPECT_FALSE(ItemDataEqual(direct, other));
    EXPECT_FALSE(ItemDataEqual(added, direct)) << "a new network has no name yet";
    EXPECT_TRUE(ItemDataEqual(XItemData(), direct)) << "an item without columns equals every item";

    // The key passed in comes back unchanged from an item without columns, while a network item
    // answers with its name. Column 1 of a network item is an empty text.
    nstring key = "left alone";
    EXPECT_STREQ(XItemData().GetKey(key).Text(), "left alone");
    EXPECT_STREQ(direct.GetKey(key).Text(), "Plant");
    EXPECT_STREQ(direct.GetColumnText(key, 1).Text(), "");
}

TEST(ListItems, TheNetworkTransferBufferHoldsTheFourTextsAtTheirPlaces) {
    NetworkData added(NetworkData::kDirect);
    EXPECT_EQ(added.Store(false), 0) << "nothing to store into before Allocate";
    ASSERT_TRUE(added.Allocate());
    // Filled with 'x' first, so the zeros expected below must come from Store(false) writing the
    // empty row, not from a freshly allocated buffer.
    added.Buffer()->fill('x');
    added.Store(false);
    EXPECT_EQ(*added.Buffer(), NetworkData::TransferBuffer{}) << "an empty row gives 314 zero bytes";
    // Storing the other way, into the row, also supplies the defaults for a new network, checked
    // in the next lines.
    added.Store(true);
    EXPECT_STREQ(added.Row()->Text("Time Area"), " 0");
    EXPECT_STREQ(added.Row()->Text("Modified"), "Y");
    EXPECT_STREQ(added.Row()->Text("In Use"), "N");

    NetworkData plant(networkRow("Plant", "Dialup"));
    plant.Allocate();
    *plant.Row() = networkRow(std::string(30, 'N').c_str(), "Dialup");
    // Long texts show that neighbours do not overwrite each other: 30 characters of name, 250 of
    // description, 10 of site code and 7 of phone number must each read back whole from their own
    // offset.
    plant.Row()->SetText("Description", std::string(250, 'd'));
    plant.Row()->SetText("Site Code", "0123456789");
    plant.Row()->SetText("Phone Number", "5551234");
    plant.Store(false);
    const NetworkData::TransferBuffer &buffer = *plant.Buffer();
    EXPECT_EQ(at(buffer, NetworkData::kNameAt), std::string(30, 'N'));
    EXPECT_EQ(at(buffer, NetworkData::kDescriptionAt), std::string(250, 'd'));
    EXPECT_EQ(at(buffer, NetworkData::kSiteCodeAt), "0123456789");
    EXPECT_EQ(at(buffer, NetworkData::kPhoneNumberAt), "5551234");
    EXPECT_EQ(buffer[NetworkData::kTransferSize - 1], '\0');
    // Release gives up row and buffer together, so the reference taken above must not be used
    // after this.
    plant.Release();
    EXPECT_EQ(plant.Row(), nullptr);
    EXPECT_EQ(plant.Buffer(), nullptr);
}

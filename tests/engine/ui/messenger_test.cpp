// The messenger: its start-up, hit boxes, paging, the connection state
// machine driven by its animations, and the "MSN" block.

#include "engine/ui/kestrune_messenger.h"
#include "engine/ui/messenger_block.h"
#include "tests/engine/ui/ui_fixture.h"

namespace vls::test {
namespace {

// Tests the messenger object by writing its device pictures and three contact pictures into the
// data archive, starting the game, and then driving the object through its click, render, open and
// close calls and its public fields. A click sets the gameplay object's mouse position and then
// calls HandleClick. EndAnimation marks the current image as ended and renders once, so each
// animation-driven state change can be stepped one at a time. The last two tests write, decode and
// restore the "MSN" block over the live contact list.
const char* const kDeviceImages[] = {"messenger_main", "messenger_start", "messenger_ready", "messenger_goodbye",
                                     "messenger_connect", "messenger_disconnect", "messenger_overlay",
                                     "messenger_btnpadl", "messenger_btnpadr", "messenger_btnconnect",
                                     "messenger_btndisconnect"};

// The archive must be filled before StartGame runs, and the messenger is created only afterwards,
// so it starts with the pictures and the gameplay object already in place.
class Messenger : public UiWorld {
protected:
    // The main image sits at (10, 20); the connect button at (300, 100) and
    // the disconnect button at (400, 100), band-relative.
    void StartMessenger(const std::string& leaveOut = "")
    {
        // leaveOut names one device picture to skip, so that a start can be made to fail on
        // exactly that picture; by default every picture is written.
        for (const char* name : kDeviceImages) {
            const std::string image = name;
            if (image == leaveOut)
                continue;
            // Every picture other than the three placed below sits at offset (0, 0).
            int32_t x = 0, y = 0;
            if (image == "messenger_main")
                x = 10, y = 20;
            if (image == "messenger_btnconnect")
                x = 300, y = 100;
            if (image == "messenger_btndisconnect")
                x = 400, y = 100;
            // The pad, connect and disconnect click points below are derived from the offsets
            // given here.
            data.Add(image + ".image", ImageBytes(Solid(32, 32, 0xFF506070), x, y));
        }
        // Contact pictures are named after their contacts, so AddItem finds "anna", "ben" and
        // "cleo" but not a name such as "ghost".
        for (const char* contact : {"anna", "ben", "cleo"})
            data.Add(std::string(contact) + ".image", ImageBytes(Solid(16, 16, 0xFF00A0A0)));
        StartGame();
        messenger = std::make_unique<cKestruneMessenger>();
    }

    void ClickAt(int32_t x, int32_t y)
    {
        // HandleClick takes the pointer from the gameplay object, so the position must be set
        // there before the call.
        gameplay->mouseX = x;
        gameplay->mouseY = y;
        messenger->HandleClick();
    }
    // The pads, in screen pixels: the main image's position, the band's top
    // and the box.
    void LeftPad() { ClickAt(10 + 100, 128 + 20 + 160); }
    // LeftPad clicks (110, 308): the main image's x of 10 plus 100, and the band top 128 plus the
    // image's y of 20 plus 160. RightPad clicks (120, 338) in the same way.
    void RightPad() { ClickAt(10 + 110, 128 + 20 + 190); }
    // The connect click lands at (310, 238), 10 pixels inside the button's band-relative corner
    // (300, 100) once the band top of 128 is added. Disconnect does the same from (400, 100).
    void Connect() { ClickAt(300 + 10, 128 + 100 + 10); }
    void Disconnect() { ClickAt(400 + 10, 128 + 100 + 10); }

    void AddContacts()
    {
        // Only anna has a head model name, which the connect test later expects to be passed to
        // CreateHead; the colours are checked after a restore.
        messenger->AddItem("anna", "anna", "", "anna_head", 0xFF112233);
        messenger->AddItem("ben", "ben", "", "", 0xFF445566);
        messenger->AddItem("cleo", "cleo", "", "", 0xFF778899);
    }

    // Renders with the current animation at its end.
    void EndAnimation()
    {
        // Needs a running animation. Forcing still mode and the ended flag makes the next Render
        // take the transition that follows that animation's end.
        ASSERT_NE(messenger->currentImage, nullptr);
        messenger->currentImage->SetPlayMode(kImageStill, 0);
        messenger->currentImage->ended = 1;
        messenger->Render();
    }

    std::unique_ptr<cKestruneMessenger> messenger;
};

TEST_F(Messenger, AMissingDevicePictureFailsTheStartWithItsPlace)
{
    // Each case pairs the left-out picture with the place string that its failure report must
    // carry; the strings are compared as given.
    const std::pair<const char*, const char*> cases[] = {
        {"messenger_main", "1"}, {"messenger_overlay", "6"}, {"messenger_btnconnect", "10"},
        {"messenger_btndisconnect", "9"}};
    for (const auto& [name, where] : cases) {
        // The archive is rebuilt before each case, and the messenger and gameplay objects are
        // dropped after it, so every start sees only its own data.
        data = tools::ArchiveBuilder();
        StartMessenger(name);
        EXPECT_EQ(messenger->ok, 0u) << name;
        ASSERT_FALSE(reports.reports.empty()) << name;
        EXPECT_EQ(reports.reports.back().where, where);
        EXPECT_EQ(reports.reports.back().text, std::string("File reading failed.\n") + name + ".image");
        messenger.reset();
        gameplay.reset();
    }
}

TEST_F(Messenger, PadsPageThroughTheContactsBothWays)
{
    StartMessenger();
    EXPECT_EQ(messenger->ok, 1u);
    // A good start asks the UI host to cache the messenger's mesh sprite, and nothing else is
    // logged.
    EXPECT_EQ(ui.log, std::vector<std::string>{"cache 00 Messenger"});
    messenger->Open();
    EXPECT_TRUE(gameplay->gameState & cKestruneGameplay::kMessengerOpen);
    LeftPad();
    Connect();
    EXPECT_EQ(messenger->selectedContact, -1) << "no contacts: the pads and connect do nothing";
    EXPECT_EQ(messenger->connected, 0);

    AddContacts();
    // ghost has no picture in the archive, so it is reported and not added.
    messenger->AddItem("ghost", "ghost", "", "", 0);
    EXPECT_EQ(messenger->contacts.size(), 3u) << "a contact without its picture is dropped";
    EXPECT_EQ(reports.reports.back().where, "12");

    // (110, 308) is the left pad's click point; a point 21 pixels further right is outside every
    // button.
    gameplay->mouseX = 10 + 100;
    gameplay->mouseY = 128 + 20 + 160;
    EXPECT_TRUE(messenger->IsMouseOverButton());
    gameplay->mouseX = 10 + 121;
    EXPECT_FALSE(messenger->IsMouseOverButton());

    // With nothing selected (-1), the left pad goes to the last index (2). The current image
    // becomes that contact's picture, and the pad's image is shown as pressed.
    LeftPad();
    EXPECT_EQ(messenger->selectedContact, 2) << "from none, left goes to the last";
    EXPECT_EQ(messenger->currentImage, messenger->contacts[2].picture);
    EXPECT_EQ(messenger->pressedImage, messenger->leftPadImage);
    RightPad();
    EXPECT_EQ(messenger->selectedContact, 0) << "right from the last wraps to the first";

    // The pressed button shows until 0.2 seconds after the press.
    ui.now += 100;
    messenger->Render();
    EXPECT_NE(messenger->pressedImage, nullptr);
    ui.now += 150;
    messenger->Render();
    EXPECT_EQ(messenger->pressedImage, nullptr);
}

TEST_F(Messenger, ACallRunsThroughItsAnimations)
{
    StartMessenger();
    AddContacts();
    ui.headHandle = 77;
    messenger->Open();
    // Open plays the start animation, and its end leads to the ready image.
    EXPECT_EQ(messenger->currentImage, messenger->startImage);
    EndAnimation();
    EXPECT_EQ(messenger->currentImage, messenger->readyImage);

    RightPad(); // anna
    // Connect needs a selected contact. It sets connected at once but plays the connect animation
    // first.
    Connect();
    EXPECT_EQ(messenger->connected, 1);
    EXPECT_EQ(messenger->currentImage, messenger->connectImage);
    // Disconnect is ignored while the call is being connected; the selection stays at 0.
    Disconnect();
    EXPECT_EQ(messenger->selectedContact, 0) << "the disconnect button waits while connected";
    ui.log.clear();
    // The end of the connect animation shows the overlay, creates a head from anna's model name
    // (the fake host hands out 77), runs the project function named after the contact and renders
    // the head, in that order.
    EndAnimation();
    EXPECT_EQ(messenger->currentImage, messenger->overlayImage);
    EXPECT_EQ(messenger->contactFigure, 77u);
    EXPECT_EQ(ui.log, (std::vector<std::string>{"head anna_head", "project messenger__anna", "render head"}));

    // A new call's head frees the one before it.
    messenger->currentImage = messenger->connectImage;
    ui.log.clear();
    EndAnimation();
    EXPECT_EQ(ui.log.front(), "delete head 77");

    // CloseConnection drops the head handle and plays the disconnect animation; its end shows the
    // still-selected contact's picture.
    messenger->CloseConnection();
    EXPECT_EQ(messenger->contactFigure, kNoObject);
    EXPECT_EQ(messenger->currentImage, messenger->disconnectImage);
    EndAnimation();
    EXPECT_EQ(messenger->currentImage, messenger->contacts[0].picture);

    ui.log.clear();
    // Disconnect with no call in progress clears the selection and runs the "messenger_close"
    // project function.
    Disconnect();
    EXPECT_EQ(messenger->selectedContact, -1);
    EXPECT_EQ(ui.log, std::vector<std::string>{"project messenger_close"});

    // Close clears the open flag and plays goodbye; after goodbye ends, no image remains current.
    messenger->Close();
    EXPECT_FALSE(gameplay->gameState & cKestruneGameplay::kMessengerOpen);
    EXPECT_EQ(messenger->currentImage, messenger->goodbyeImage);
    EndAnimation();
    EXPECT_EQ(messenger->currentImage, nullptr);
}

TEST_F(Messenger, TheBlockRestoresTheContactsInOrder)
{
    StartMessenger();
    AddContacts();
    SavegameBlockHeader header;
    // SaveAndReopen writes the block and an "END" block, then reads back the first header. The
    // payload is one fixed-size record per contact.
    SavegameReader file = SaveAndReopen([&](int f) { messenger->SaveBlock(f); }, header);
    EXPECT_EQ(header.length, 3 * cKestruneMessenger::kRecordSize);
    const std::vector<uint8_t> payload = file.Rest();
    SavedMessenger saved;
    std::string why;
    ASSERT_TRUE(DecodeMessengerBlock(payload.data(), payload.size(), saved, why)) << why;
    // Contact pictures are loaded from the decoded data before ClearItems and Restore change the
    // live messenger.
    LoadSavedContactPictures(saved);
    messenger->ClearItems();
    messenger->Restore(saved);
    ASSERT_EQ(messenger->contacts.size(), 3u);
    EXPECT_STREQ(messenger->contacts[0].name.GetText(), "anna");
    EXPECT_STREQ(messenger->contacts[0].modelName.GetText(), "anna_head");
    EXPECT_EQ(messenger->contacts[2].speechColour, 0xFF778899u);
    EXPECT_NE(messenger->contacts[1].picture, nullptr);

    // One contact restored over three: no picture of a dropped contact stays shown.
    RightPad();
    ASSERT_EQ(messenger->currentImage, messenger->contacts[0].picture);
    // A zero-filled record with "ben" written at offsets 0 and 64 decodes as one contact.
    std::vector<uint8_t> one(cKestruneMessenger::kRecordSize, 0);
    std::memcpy(one.data(), "ben", 3);
    std::memcpy(one.data() + 64, "ben", 3);
    ASSERT_TRUE(DecodeMessengerBlock(one.data(), one.size(), saved, why)) << why;
    LoadSavedContactPictures(saved);
    messenger->Restore(saved);
    ASSERT_EQ(messenger->contacts.size(), 1u);
    EXPECT_STREQ(messenger->contacts[0].name.GetText(), "ben");
    // The picture shown before the restore was anna's, and anna is no longer in the list, so the
    // current image is cleared.
    EXPECT_EQ(messenger->currentImage, nullptr);
}

// A payload that is not whole contacts is not decoded. A contact whose
// picture the game lacks is loaded as a script's AddItem would take it:
// reported once, when the messenger is restored, and left out, the others
// kept in their order.
TEST_F(Messenger, ASavedContactWithoutItsPictureIsReportedAndLeftOut)
{
    StartMessenger();
    // Three records are built: anna, ghost and cleo; only ghost lacks a picture in the archive.
    std::vector<uint8_t> payload(3 * cKestruneMessenger::kRecordSize, 0);
    const char* const names[] = {"anna", "ghost", "cleo"};
    for (size_t k = 0; k < 3; ++k) {
        std::memcpy(payload.data() + k * cKestruneMessenger::kRecordSize, names[k], std::strlen(names[k]));
        std::memcpy(payload.data() + k * cKestruneMessenger::kRecordSize + 64, names[k], std::strlen(names[k]));
    }
    SavedMessenger saved;
    std::string why;
    // Neither size is a whole number of records, so both decodes fail, and the reason mentions the
    // block tag.
    for (const size_t size : {cKestruneMessenger::kRecordSize - 1, cKestruneMessenger::kRecordSize + 100})
        EXPECT_FALSE(DecodeMessengerBlock(payload.data(), size, saved, why)) << size;
    EXPECT_NE(why.find("MSN"), std::string::npos) << why;

    ASSERT_TRUE(DecodeMessengerBlock(payload.data(), payload.size(), saved, why)) << why;
    // LoadSavedContactPictures reports nothing. Only Restore reports the missing picture, once,
    // with module "messenger". It drops ghost and keeps anna before cleo.
    const size_t reported = reports.reports.size();
    LoadSavedContactPictures(saved);
    EXPECT_EQ(reports.reports.size(), reported) << "nothing is said before the game changes";
    messenger->Restore(saved);
    ASSERT_EQ(reports.reports.size(), reported + 1);
    EXPECT_EQ(reports.reports.back().module, "messenger");
    EXPECT_EQ(reports.reports.back().where, "12");
    EXPECT_EQ(reports.reports.back().text, "File reading failed.");
    ASSERT_EQ(messenger->contacts.size(), 2u);
    EXPECT_STREQ(messenger->contacts[0].name.GetText(), "anna");
    EXPECT_STREQ(messenger->contacts[1].name.GetText(), "cleo");
}

} // namespace
} // namespace vls::test

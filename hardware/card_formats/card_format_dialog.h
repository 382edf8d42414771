#pragma once
// CardFormatDialog: how an APM reads cards - standard Wiegand, a custom Wiegand format or a
// magnetic-stripe format, the last two described by a text. It edits the caller's
// CardFormatChoice in place; the caller says which formats the model allows and reads the
// record when the dialog closed with OK. A custom text is proved by TWiegandFormat first.
#include "platform/ui/dialog.h"

#include <string>

namespace orvessa {

struct CardFormatChoice {
    // Texts without their terminators.
    static constexpr std::size_t kMagStripeSize = 30, kCustomSize = 60;

    // After either setter at most one flag holds; an empty text means standard Wiegand.
    void SetCustom(const std::string &text);
    void SetMagStripe(const std::string &text);

    short standardWiegand = 0;
    short customWiegand = 0;
    short magStripe = 0;
    std::string magStripeFormat;
    std::string customFormat;
};

class CardFormatDialog : public ui::Dialog {
    Q_OBJECT
public:
    enum Allowed { AllowWiegand = 1, AllowCustom = 2, AllowMagStripe = 4 };
    enum Control { WiegandId = 101, CustomId = 103, MagStripeId = 202, FormatId = 203, FormatLabelId = 204 };

    CardFormatDialog(QWidget *parent, CardFormatChoice *choice, int allowed);
    ~CardFormatDialog() override;

    void EvWiegand();
    void EvCustomWiegand();
    void EvMagStripe();
    // OK, by the button or by a close with IdOk.
    void CmOk();
    void closeWindow(int code) override;

protected:
    void setupWindow() override;

private:
    bool Checked(int id) const;
    void ShowFormat(const std::string &label, const std::string &text, int limit);

    CardFormatChoice *choice_;
    int allowed_;
};

} // namespace orvessa

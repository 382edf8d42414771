#pragma once
// "Networks" as a plain list on the bases: one row per row of table "network" (its name), the
// right 0x800 to change them, an editor of the name, description and site code that also shows
// the network's APMs. Deleting asks first and removes the row.
#include "common/pxtables/pxtables.h"
#include "dbshell/dialogs/edit_dialog.h"
#include "dbshell/dialogs/exam_dialog.h"

#include <string>

namespace orvessa::sample {

inline constexpr int kEditorResource = 9301;
inline constexpr int kNameEdit = 123, kDescriptionEdit = 127, kSiteCodeEdit = 102, kApmList = 140;
inline constexpr std::uint32_t kNetworkRight = 0x800;
inline constexpr unsigned kNetworkHelp = 1048;

// The texts the editor's transfer carries.
struct NetworkTexts {
    std::string name, description, siteCode;
};

class SampleNetworkEdit : public EditDialog {
    Q_OBJECT
public:
    SampleNetworkEdit(QWidget *parent, int mode, pxNetwork &table, const pxNetworkRecord &row, NetworkTexts &texts);
    ~SampleNetworkEdit() override;

    void SetupWindow() override;
    bool Validate() override;
    void LoadControls() override;
    int CreateControls() override;
    int WriteRecord(int mode) override;

    TListBoxWind *ApmList() const { return apms_; }

private:
    pxNetworkRecord loaded_;
    TListBoxWind *apms_ = nullptr;
};

class SampleNetworkList : public ExamDialog {
    Q_OBJECT
public:
    SampleNetworkList(QWidget *parent, pxNetwork &table);

    bool PrepareEdit(const char *key, int mode) override;
    void CreateEditor(const char *key, int mode) override;
    void GetListTexts(char *oldText, char *newText) override;
    void CmDelete() override;

    const NetworkTexts &Texts() const { return texts_; }

private:
    pxNetworkRecord row_;
    NetworkTexts texts_;
};

void RegisterSampleResources();

} // namespace orvessa::sample

#pragma once
// The report windows: CRptChildFrame, the base of the ten report frames (an MDI child that
// keeps its show state and position in its report's section of the settings), the document
// CMainDoc (one per open report; it holds nothing but the report's title) and the document
// template CReportDocTemplate through which the application opens a report by its title.
#include <QMdiSubWindow>
#include <QPointer>
#include <functional>
#include <string>

namespace orvessa::reports {

class CPrintView;
class CRptChildFrame;

class CMainDoc : public QObject {
    Q_OBJECT
public:
    explicit CMainDoc(QObject *parent = nullptr) : QObject(parent) {}
    const std::string &GetTitle() const { return m_strTitle; }
    void SetTitle(const std::string &title) { m_strTitle = title; }
    // The frame of the document's view.
    CRptChildFrame *GetFrame() const;

private:
    std::string m_strTitle;
};

class CRptChildFrame : public QMdiSubWindow {
    Q_OBJECT
public:
    // Reads "Show" (default 9), "X" and "Y" (default 0) of the report's section.
    explicit CRptChildFrame(std::string section);
    // Writes "Show", "X" and "Y" back.
    ~CRptChildFrame() override;

    const std::string &Section() const { return m_strSection; }
    // Caption, system menu and minimise box only; its place is X and Y, each at least 0.
    void PreCreateWindow();
    // Moves the frame to its place once it is in the MDI area.
    void PlaceFrame();
    // Shown with the stored show command, whatever is asked.
    void ActivateFrame(int showCommand = -1);
    void SetView(CPrintView *view);
    CPrintView *GetView() const;
    CMainDoc *GetDocument() const { return m_pDocument; }
    void SetDocument(CMainDoc *document);
    // The frame's Help command: help context 0xE003 of the program's help file.
    virtual void OnHelp();

    int m_nShowCmd;
    int m_nY;
    int m_nX;

protected:
    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    std::string m_strSection;
    QPointer<CMainDoc> m_pDocument;
    QPoint m_normalPos;
};

// How one report's windows are made: its frame class and its view class. A report whose
// windows are not there yet cannot be opened.
struct ReportWindows {
    std::function<CRptChildFrame *()> makeFrame;
    std::function<CPrintView *(CRptChildFrame *frame)> makeView;
    bool Available() const { return makeFrame && makeView; }
};

class CReportDocTemplate {
public:
    CReportDocTemplate(int resourceId, ReportWindows windows);

    bool Available() const { return m_windows.Available(); }
    int ResourceId() const { return m_nResourceId; }
    // The MDI area new report frames go into.
    void SetHost(std::function<void(CRptChildFrame *)> addToHost) { m_addToHost = std::move(addToHost); }
    // Opens the report whose title is given (no file is read): a new document, its frame and
    // view, the view's initial update, the frame shown. Null (after the message "Failed to
    // create empty document.") when the windows cannot be made.
    CMainDoc *OpenDocumentFile(const std::string &title, bool makeVisible = true);

private:
    int m_nResourceId;
    ReportWindows m_windows;
    std::function<void(CRptChildFrame *)> m_addToHost;
};

// Show commands as the frames store them.
inline constexpr int kShowMinimized = 2;
inline constexpr int kShowRestore = 9;

} // namespace orvessa::reports

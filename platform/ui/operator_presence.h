#pragma once
// Whether a person sits at this program. A server run as a service, a headless run
// (offscreen platform) and a program that has no QApplication have no operator: modal boxes
// and dialogs there must not wait for input that never comes.
namespace orvessa::ui {

bool hasOperator();
// Server programs declare themselves unattended at start; tests may do so too.
void setUnattended(bool unattended);

} // namespace orvessa::ui

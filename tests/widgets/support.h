#pragma once
#include <optional>
#include <vector>

#include <QApplication>
#include <QString>

#include "korva/widgets/message_dlg.h"

namespace korva::widgets::test {

// Lets posted events and timers run.
inline void pump(int rounds = 3) {
    for (int i = 0; i < rounds; ++i)
        QApplication::processEvents();
}

// Answers every message box with a fixed button and keeps the texts shown.
class Messages {
public:
    explicit Messages(MsgButton answer = MsgButton::OK) {
        setMessageResponder([this, answer](const MessageRequest& r) -> std::optional<MsgButton> {
            seen.push_back(r);
            return answer;
        });
    }
    ~Messages() { setMessageResponder(nullptr); }
    std::vector<MessageRequest> seen;
};

}  // namespace korva::widgets::test

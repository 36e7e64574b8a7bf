// The message box and input box, as a service: the forms layer shows them to a
// person; tests install a ScriptedDialogs that answers from a script and records
// what was asked. A component never shows a dialog any other way.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace sys {

// Message box style bits and answers, as the original runtime numbers them.
namespace mb {
inline constexpr int32_t OKOnly = 0, OKCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4, RetryCancel = 5;
inline constexpr int32_t Critical = 16, Question = 32, Exclamation = 48, Information = 64;
inline constexpr int32_t SetForeground = 65536;
inline constexpr int32_t OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7;
}  // namespace mb

class DialogService {
 public:
  virtual ~DialogService() = default;
  // Shows a message box and returns the button chosen (mb::OK ...).
  virtual int32_t messageBox(const std::string& prompt, int32_t style, const std::string& title) = 0;
  // Shows an input box; nullopt when cancelled (the original returns empty text then).
  virtual std::optional<std::string> inputBox(const std::string& prompt, const std::string& title,
                                              const std::string& defaultText) = 0;
};

// The service in force for the process (a ScriptedDialogs with no answers until a
// program or test installs another). The caller keeps the installed service alive.
DialogService& dialogs();
void setDialogs(DialogService* service);

// Answers from a script in order and records every request. A request with no
// answer left throws std::logic_error, so that a test fails instead of hanging.
class ScriptedDialogs : public DialogService {
 public:
  struct Request {
    enum Kind { MessageBox, InputBox } kind;
    std::string prompt;
    int32_t style = 0;
    std::string title;
    std::string defaultText;
  };

  void answerMessageBox(int32_t button);
  void answerInputBox(std::optional<std::string> text);

  int32_t messageBox(const std::string& prompt, int32_t style, const std::string& title) override;
  std::optional<std::string> inputBox(const std::string& prompt, const std::string& title,
                                      const std::string& defaultText) override;

  std::vector<Request> requests() const;
  size_t answersLeft() const;

 private:
  struct Answer {
    Request::Kind kind;
    int32_t button = 0;
    std::optional<std::string> text;
  };
  Answer next(Request::Kind kind, const Request& request);

  mutable std::mutex lock_;
  std::deque<Answer> answers_;
  std::vector<Request> requests_;
};

}  // namespace sys

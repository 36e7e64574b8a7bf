/*
 * Holds the process's current dialog service and a scripted one that plays back queued answers.
 * Both kinds of scripted dialog go through next(), which records the request and takes the oldest
 * answer under one lock, so answers must be queued in the order the dialogs will be asked for.
 */
#include "Platform/System/DialogService.h"

#include <stdexcept>

namespace sys {
namespace {
ScriptedDialogs& defaultDialogs() {
  static ScriptedDialogs none;
  return none;
}
std::mutex g_serviceLock;
DialogService* g_service = nullptr;
}  // namespace

DialogService& dialogs() {
  std::lock_guard<std::mutex> hold(g_serviceLock);
  return g_service ? *g_service : defaultDialogs();
}

void setDialogs(DialogService* service) {
  std::lock_guard<std::mutex> hold(g_serviceLock);
  // Only the pointer is kept, without ownership; null brings back the built-in scripted service.
  g_service = service;
}

void ScriptedDialogs::answerMessageBox(int32_t button) {
  std::lock_guard<std::mutex> hold(lock_);
  answers_.push_back({Request::MessageBox, button, std::nullopt});
}

void ScriptedDialogs::answerInputBox(std::optional<std::string> text) {
  std::lock_guard<std::mutex> hold(lock_);
  answers_.push_back({Request::InputBox, 0, std::move(text)});
}

ScriptedDialogs::Answer ScriptedDialogs::next(Request::Kind kind, const Request& request) {
  std::lock_guard<std::mutex> hold(lock_);
  // Recorded before any check, so a request that ends in an exception still shows up in
  // requests().
  requests_.push_back(request);
  if (answers_.empty()) throw std::logic_error("scripted dialogs: no answer left for \"" + request.prompt + "\"");
  Answer a = answers_.front();
  answers_.pop_front();
  // The answer is already off the queue here, so a mismatch uses it up.
  if (a.kind != kind) throw std::logic_error("scripted dialogs: the script expected another kind of dialog");
  return a;
}

int32_t ScriptedDialogs::messageBox(const std::string& prompt, int32_t style, const std::string& title) {
  return next(Request::MessageBox, {Request::MessageBox, prompt, style, title, {}}).button;
}

std::optional<std::string> ScriptedDialogs::inputBox(const std::string& prompt, const std::string& title,
                                                     const std::string& defaultText) {
  return next(Request::InputBox, {Request::InputBox, prompt, 0, title, defaultText}).text;
}

std::vector<ScriptedDialogs::Request> ScriptedDialogs::requests() const {
  std::lock_guard<std::mutex> hold(lock_);
  return requests_;
}

size_t ScriptedDialogs::answersLeft() const {
  std::lock_guard<std::mutex> hold(lock_);
  return answers_.size();
}

}  // namespace sys

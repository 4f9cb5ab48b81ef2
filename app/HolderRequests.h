// SPDX-License-Identifier: MIT
#pragma once
// What a second start asks of the run that holds its diary's folder, over the folder's socket
// (platform/runtime/DiaryFolder.h): to bring its window to the front, or to import a calendar's
// bytes, which the holder reads off its event loop and adds in it.
//
// On the socket: "raise\n", answered "raised\n" once the window is up; "import", the calendar's
// size in decimal and a line end, the name its sender gives it and a line end, then its bytes,
// answered with one line. Each request is read under a deadline and a size limit.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/runtime/DiaryFolder.h"

// The asking side: a start that found the folder held. For the folder's life.
class AskHolder {
 public:
  explicit AskHolder(const DiaryFolder& folder) : folder_(folder) {}

  // Asks the holder to bring its window up; true once it has said it did, false when it gave no
  // answer within the time, or when the folder is held by this run.
  bool ToRaise(std::chrono::milliseconds wait) const;
  // Hands a calendar's bytes to the holder; its answer, or nullopt when it gave none within the
  // time. name is what this start calls the calendar, for the answer's words only.
  std::optional<std::string> ToImport(std::string_view calendar, std::string_view name,
                                      std::chrono::milliseconds wait) const;

 private:
  const DiaryFolder& folder_;
};

// The answering side: the run that holds the folder. For the folder's life; it stops answering
// when it goes.
class HolderAnswers {
 public:
  // In the event loop of the QCoreApplication, which must exist until StopAnswering.
  using Raise = std::function<void()>;
  // On a request's own thread, with the calendar's bytes: the work that must run in the event
  // loop, which gives the answer line.
  using Import =
      std::function<std::function<std::string()>(std::string calendar, std::string name)>;

  explicit HolderAnswers(DiaryFolder& folder);
  ~HolderAnswers();
  HolderAnswers(const HolderAnswers&) = delete;
  HolderAnswers& operator=(const HolderAnswers&) = delete;

  // When the folder is held: from now on its socket takes requests, and each raise request of a
  // second start runs raise in the event loop.
  void AnswerRaiseRequests(Raise raise);
  // From now on the calendar bytes of each import request go to import, on a thread of the
  // request's own; the work import gives back runs in the event loop, and its answer (one line)
  // goes back to that start. Requests that came before wait until then.
  void AnswerImportRequests(Import import);
  // Ends the answering: no request is taken or waited for any more. Before the application goes.
  void StopAnswering();

 private:
  struct State;
  DiaryFolder& folder_;
  std::shared_ptr<State> state_;
};

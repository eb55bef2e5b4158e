#include "platform/host/frame_recorder.h"

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/dos/machine_config.h"
#include "platform/host/png_writer.h"

namespace {

// Frames waiting for the writer: about half a second of frames at 60 a second.
constexpr size_t QueueLimit = 32;

struct QueuedFrame {
  std::string path;
  int width = 0, height = 0;
  std::vector<uint8_t> values;
  ScreenColours colours;
};

struct Recorder {
  std::mutex lock;
  std::condition_variable changed;  // a frame was queued or taken, or the writer went idle
  std::deque<QueuedFrame> queue;
  bool writing = false;             // the writer holds a frame it took
  bool writerStarted = false;
  bool slowSaid = false;            // "cannot keep up" was said
  bool failureSaid = false;         // a file that could not be written was reported
};

// Lives to the end of the process: the writer thread may still wait on it
// while the program exits.
Recorder* recorder = nullptr;

Recorder& State() {
  if (recorder == nullptr) recorder = new Recorder;
  return *recorder;
}

void Write(Recorder& state, const QueuedFrame& queued) {
  RgbFrame frame;
  ColourPixelValues(queued.values, queued.width, queued.height, queued.colours, &frame);
  std::string reason;
  if (WritePngFile(queued.path, frame, &reason)) return;
  std::lock_guard<std::mutex> guard(state.lock);
  if (state.failureSaid) return;
  state.failureSaid = true;
  std::fprintf(stderr, "%s: MRQ_RECORD: %s: %s\n", ProgramName(), queued.path.c_str(), reason.c_str());
}

void WriterLoop(Recorder* state) {
  std::unique_lock<std::mutex> guard(state->lock);
  for (;;) {
    state->changed.wait(guard, [state] { return !state->queue.empty(); });
    QueuedFrame frame = std::move(state->queue.front());
    state->queue.pop_front();
    state->writing = true;
    state->changed.notify_all();
    guard.unlock();
    Write(*state, frame);
    guard.lock();
    state->writing = false;
    state->changed.notify_all();
  }
}

}  // namespace

void StartFrameRecorder() {
  FinishFrameRecorder();
  Recorder& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  state.slowSaid = false;
  state.failureSaid = false;
}

void RecordFrame(std::string hostPath, int width, int height, const std::vector<uint8_t>& values,
                 const ScreenColours& colours) {
  Recorder& state = State();
  std::unique_lock<std::mutex> guard(state.lock);
  if (!state.writerStarted) {
    std::thread(WriterLoop, &state).detach();
    state.writerStarted = true;
  }
  if (state.queue.size() >= QueueLimit) {
    // Under the virtual clock the wait costs the show no time.
    if (!state.slowSaid && Machine().clock == ClockKind::Real) {
      std::fprintf(stderr, "%s: MRQ_RECORD: frames come faster than they can be written; the show waits for them\n",
                   ProgramName());
      state.slowSaid = true;
    }
    state.changed.wait(guard, [&state] { return state.queue.size() < QueueLimit; });
  }
  state.queue.push_back(QueuedFrame{std::move(hostPath), width, height, values, colours});
  state.changed.notify_all();
}

void FinishFrameRecorder() {
  Recorder& state = State();
  std::unique_lock<std::mutex> guard(state.lock);
  state.changed.wait(guard, [&state] { return state.queue.empty() && !state.writing; });
}

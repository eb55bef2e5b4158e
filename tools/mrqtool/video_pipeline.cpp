/*
 * Passes screens from the calling thread to a single writer thread through a mutex-guarded queue.
 * The writer makes the encoder calls, from opening on the first screen to closing or abandoning,
 * so the encoder needs no lock of its own. One condition variable serves both directions: new work
 * or a shutdown wakes the writer, room or a failure wakes the caller. A run starts with
 * StartVideoPipeline and ends by joining the writer, after which no more frames are accepted.
 */
#include "tools/mrqtool/video_pipeline.h"

#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

namespace {

// Screens waiting for the encoder; a run of equal frames is one entry.
constexpr size_t QueueLimit = 64;

struct QueuedScreen {
  uint64_t count = 0;
  int width = 0, height = 0;
  std::shared_ptr<const std::vector<uint8_t>> values;
  ScreenColours colours;
};

struct Pipeline {
  VideoSettings settings;
  std::mutex lock;
  std::condition_variable changed;
  // Bounded in entries, not frames: runs of 3 and 5 frames take two places but add 8 to queued.
  std::deque<QueuedScreen> queue;
  std::thread writer;
  bool started = false;   // the writer thread runs
  bool closing = false;   // no more frames come
  bool stop = false;      // abandon: the writer ends as soon as it can
  bool failed = false;
  std::string reason;     // why encoding failed
  uint64_t queued = 0, done = 0;
};

Pipeline* pipeline = nullptr;

// One screen into the encoder, as many times as it is shown.
bool Encode(Pipeline& state, const QueuedScreen& screen, const QueuedScreen* previous, std::string* reason) {
  for (uint64_t i = 0; i < screen.count; ++i) {
    // Equal pointers prove equal pixels only if a buffer stays unchanged once queued. The writer's
    // previous entry keeps its buffer alive, so a new one cannot reuse that address.
    const bool same = i > 0 || (previous != nullptr && previous->values == screen.values &&
                                std::memcmp(&previous->colours, &screen.colours, sizeof screen.colours) == 0);
    if (!EncodeVideoFrame(*screen.values, screen.colours, same, reason)) return false;
    std::lock_guard<std::mutex> guard(state.lock);
    ++state.done;
    // Checked after each frame so that abandoning need not sit out a long run.
    if (state.stop) return true;
  }
  return true;
}

void WriterLoop(Pipeline* state) {
  bool open = false;
  QueuedScreen previous;
  std::unique_lock<std::mutex> guard(state->lock);
  for (;;) {
    state->changed.wait(guard, [state] { return !state->queue.empty() || state->closing || state->stop; });
    // Closing alone still drains the queue; stop leaves the remaining entries unencoded.
    if (state->stop || state->queue.empty()) break;
    QueuedScreen screen = std::move(state->queue.front());
    state->queue.pop_front();
    state->changed.notify_all();
    // Encoding runs unlocked, so the caller can go on queueing meanwhile.
    guard.unlock();
    std::string reason;
    bool ok = open || OpenVideo(state->settings, screen.width, screen.height, &reason);
    if (ok && !open) open = true;
    if (ok) ok = Encode(*state, screen, previous.values ? &previous : nullptr, &reason);
    previous = std::move(screen);
    guard.lock();
    if (!ok) {
      state->failed = true;
      state->reason = reason;
      // Emptying the queue and notifying releases a caller blocked on a full queue, which then
      // sees failed.
      state->queue.clear();
      state->changed.notify_all();
      break;
    }
  }
  guard.unlock();
  if (!open) return;
  std::string reason;
  bool stopped;
  {
    std::lock_guard<std::mutex> lock(state->lock);
    stopped = state->stop || state->failed;
  }
  if (stopped) {
    AbandonVideo();
  } else if (!CloseVideo(&reason)) {
    std::lock_guard<std::mutex> lock(state->lock);
    state->failed = true;
    state->reason = reason;
  }
}

Pipeline& State() {
  if (pipeline == nullptr) pipeline = new Pipeline;
  return *pipeline;
}

void Join(Pipeline& state) {
  {
    std::lock_guard<std::mutex> guard(state.lock);
    state.closing = true;
    state.changed.notify_all();
  }
  // Joined without the lock, which the writer needs to finish. A writer never started or already
  // joined is skipped, so abandoning after finishing works.
  if (state.writer.joinable()) state.writer.join();
}

}  // namespace

void StartVideoPipeline(const VideoSettings& settings) {
  AbandonVideoPipeline();
  // The writer holds a pointer to this object, so it must be joined before the delete.
  delete pipeline;
  pipeline = new Pipeline;
  pipeline->settings = settings;
}

bool QueueVideoFrames(uint64_t count, int width, int height, std::shared_ptr<const std::vector<uint8_t>> values,
                      const ScreenColours& colours) {
  Pipeline& state = State();
  std::unique_lock<std::mutex> guard(state.lock);
  if (state.failed || state.closing) return false;
  // Returns before the thread starts, so a run of only zero counts finishes as one without a
  // screen.
  if (count == 0) return true;
  if (!state.started) {
    state.writer = std::thread(WriterLoop, &state);
    state.started = true;
  }
  state.changed.wait(guard, [&state] { return state.queue.size() < QueueLimit || state.failed; });
  if (state.failed) return false;
  state.queue.push_back(QueuedScreen{count, width, height, std::move(values), colours});
  state.queued += count;
  state.changed.notify_all();
  return true;
}

bool FinishVideoPipeline(std::string* reason) {
  Pipeline& state = State();
  Join(state);
  std::lock_guard<std::mutex> guard(state.lock);
  if (!state.started && !state.failed) {
    *reason = "the show ended before it showed a graphics screen";
    return false;
  }
  if (state.failed) *reason = state.reason;
  return !state.failed;
}

void AbandonVideoPipeline() {
  if (pipeline == nullptr) return;
  {
    std::lock_guard<std::mutex> guard(pipeline->lock);
    pipeline->stop = true;
    pipeline->changed.notify_all();
  }
  Join(*pipeline);
}

uint64_t VideoFramesQueued() {
  std::lock_guard<std::mutex> guard(State().lock);
  return State().queued;
}

uint64_t VideoFramesDone() {
  std::lock_guard<std::mutex> guard(State().lock);
  return State().done;
}

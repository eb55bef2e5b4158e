#include "tools/mrqtool/video_pipeline.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <mutex>
#include <thread>

namespace {

// Frames waiting for the encoder: enough to keep it busy while the show
// makes the next ones, few enough to keep the memory small.
constexpr size_t QueueLimit = 16;

struct Pipeline {
  VideoSettings settings;
  std::mutex lock;
  std::condition_variable changed;
  std::deque<VideoFrame> queue;
  std::thread writer;
  bool started = false;   // the writer thread runs
  bool closing = false;   // no more frames come
  bool stop = false;      // abandon: the writer ends as soon as it can
  bool failed = false;
  std::string reason;     // why encoding failed
  uint64_t done = 0;
};

Pipeline* pipeline = nullptr;

// Set by InterruptVideoPipeline in a signal handler.
volatile sig_atomic_t interrupted = 0;

// One frame into the encoder, in pieces as long as the video takes them
// (a tick each at a constant rate); an abandon stops it between pieces.
bool Encode(Pipeline& state, const VideoFrame& frame, std::string* reason) {
  VideoFrame piece = frame;
  for (int64_t done = 0; done < frame.duration && interrupted == 0; done += piece.duration) {
    piece.start = frame.start + done;
    piece.duration = std::min(frame.duration - done, LongestVideoFrame());
    if (!EncodeVideoFrame(piece, reason)) return false;
    std::lock_guard<std::mutex> guard(state.lock);
    ++state.done;
    if (state.stop) return true;
  }
  return true;
}

void WriterLoop(Pipeline* state) {
  bool open = false;
  std::unique_lock<std::mutex> guard(state->lock);
  for (;;) {
    state->changed.wait(guard, [state] { return !state->queue.empty() || state->closing || state->stop; });
    if (state->stop || state->queue.empty()) break;
    VideoFrame frame = std::move(state->queue.front());
    state->queue.pop_front();
    state->changed.notify_all();
    guard.unlock();
    std::string reason;
    bool ok = open || OpenVideo(state->settings, frame.screen.width, frame.screen.height, &reason);
    if (ok && !open) open = true;
    if (ok) ok = Encode(*state, frame, &reason);
    guard.lock();
    if (!ok) {
      state->failed = true;
      state->reason = reason;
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
    if (interrupted != 0 && !state->failed) {
      state->failed = true;
      state->reason = "interrupted";
    }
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
  delete pipeline;
  pipeline = new Pipeline;
  pipeline->settings = settings;
  interrupted = 0;
}

void InterruptVideoPipeline() { interrupted = 1; }
bool VideoPipelineInterrupted() { return interrupted != 0; }

bool QueueVideoFrame(const VideoFrame& frame) {
  Pipeline& state = State();
  std::unique_lock<std::mutex> guard(state.lock);
  if (state.failed || state.closing) return false;
  if (!state.started) {
    state.writer = std::thread(WriterLoop, &state);
    state.started = true;
  }
  // The mark of an interrupt cannot wake the wait: it is looked at now and then.
  while (!state.changed.wait_for(guard, std::chrono::milliseconds(50), [&state] {
    return state.queue.size() < QueueLimit || state.failed || interrupted != 0;
  })) {
  }
  if (state.failed) return false;
  if (interrupted != 0) return true;
  state.queue.push_back(frame);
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

uint64_t VideoFramesDone() {
  std::lock_guard<std::mutex> guard(State().lock);
  return State().done;
}

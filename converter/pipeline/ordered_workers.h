// Runs a conversion's stages, each a run of numbered items, on several
// threads and hands the results back on the calling thread stage by stage and
// strictly in item order, so the output does not depend on the number of
// workers.
//
// All stages share one queue: once every item of a stage has been started,
// a free worker goes on with the next stage's items while the others finish
// the last ones, instead of waiting at the end of each stage for its longest
// item. At most a window of items beyond the oldest one not yet handed back
// is started, which bounds the memory held by waiting results.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace ferrule {

class OrderedWorkers {
  struct StageBase {
    size_t first = 0;  // the queue position of item 0
    size_t count = 0;
    bool dropped = false;  // items not yet started are no longer converted
    virtual ~StageBase() = default;
    // Converts item i (or, passed over, makes an empty result) outside the
    // lock; stores the result under it.
    virtual void Convert(size_t i, bool passOver, std::mutex& lock) = 0;
  };

 public:
  template <class Result>
  class Stage : public StageBase {
    friend class OrderedWorkers;
    std::function<Result(size_t)> convert_;
    std::vector<std::optional<Result>> ready_;
    void Convert(size_t i, bool passOver, std::mutex& lock) override {
      Result r = passOver ? Result() : convert_(i);
      std::lock_guard<std::mutex> guard(lock);
      ready_[i].emplace(std::move(r));
    }
  };

  // One worker converts each item on the calling thread as it is delivered.
  explicit OrderedWorkers(int workers) : window_(static_cast<size_t>(workers) * 8) {
    if (workers <= 1) return;
    for (int t = 0; t < workers; ++t) threads_.emplace_back([this] { Work(); });
  }

  // Waits for the items already started; those not yet started are left.
  // Whatever their conversions use must outlive this object.
  ~OrderedWorkers() {
    {
      std::lock_guard<std::mutex> guard(lock_);
      stopping_ = true;
    }
    changed_.notify_all();
    for (auto& t : threads_) t.join();
  }

  OrderedWorkers(const OrderedWorkers&) = delete;
  OrderedWorkers& operator=(const OrderedWorkers&) = delete;

  // Queues a stage of count items behind those queued before. convert runs
  // on the workers and must stay valid until the stage is delivered.
  template <class Result>
  std::shared_ptr<Stage<Result>> Queue(size_t count, std::function<Result(size_t)> convert) {
    auto stage = std::make_shared<Stage<Result>>();
    stage->count = count;
    stage->convert_ = std::move(convert);
    stage->ready_.resize(count);
    {
      std::lock_guard<std::mutex> guard(lock_);
      stage->first = queued_;
      queued_ += count;
      stages_.push_back(stage);
    }
    changed_.notify_all();
    return stage;
  }

  // Hands the stage's results to deliver in item order. Stages must be
  // delivered (or dropped) in the order they were queued.
  template <class Result>
  void Deliver(Stage<Result>& stage, const std::function<void(size_t, Result&&)>& deliver) {
    for (size_t i = 0; i < stage.count; ++i) {
      if (threads_.empty()) {
        deliver(i, stage.dropped ? Result() : stage.convert_(i));
        continue;
      }
      Result r;
      {
        std::unique_lock<std::mutex> guard(lock_);
        changed_.wait(guard, [&] { return stage.ready_[i].has_value(); });
        r = std::move(*stage.ready_[i]);
        stage.ready_[i].reset();
      }
      deliver(i, std::move(r));
      Delivered(stage.first + i + 1);
    }
    Finished(stage);
  }

  // Gives up a stage: its items not yet started are passed over, and those
  // under way are waited for and thrown away.
  template <class Result>
  void Drop(Stage<Result>& stage) {
    {
      std::lock_guard<std::mutex> guard(lock_);
      stage.dropped = true;
    }
    Deliver<Result>(stage, [](size_t, Result&&) {});
  }

 private:
  void Work() {
    for (;;) {
      std::shared_ptr<StageBase> stage;
      size_t item;
      bool passOver;
      {
        std::unique_lock<std::mutex> guard(lock_);
        changed_.wait(guard, [&] {
          return stopping_ || (next_ < queued_ && next_ < delivered_ + window_);
        });
        if (stopping_) return;
        while (next_ >= stages_[starting_]->first + stages_[starting_]->count) ++starting_;
        stage = stages_[starting_];
        item = next_++ - stage->first;
        passOver = stage->dropped;
      }
      stage->Convert(item, passOver, lock_);
      changed_.notify_all();
    }
  }

  void Delivered(size_t upTo) {
    {
      std::lock_guard<std::mutex> guard(lock_);
      delivered_ = upTo;
    }
    changed_.notify_all();
  }

  void Finished(StageBase& stage) {
    {
      std::lock_guard<std::mutex> guard(lock_);
      delivered_ = stage.first + stage.count;
    }
    changed_.notify_all();
  }

  const size_t window_;
  std::vector<std::thread> threads_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<std::shared_ptr<StageBase>> stages_;
  size_t starting_ = 0;   // the stage holding queue position next_
  size_t queued_ = 0;     // items queued over all stages
  size_t next_ = 0;       // the next queue position to start
  size_t delivered_ = 0;  // queue positions handed back so far
  bool stopping_ = false;
};

}  // namespace ferrule

// quillon-train [options] DATA...: trains the evaluation network on files of 32-byte
// training records and writes it quantised, after each epoch as OUTDIR/epoch-N.nnue and at
// the end as OUTDIR/quillon-XXXXXXXX.nnue (the header checksum), whose path is the last
// line on standard output. Progress goes to standard error. Status 2 for bad arguments,
// 1 when the data cannot be read or a network cannot be written.
#include <sys/stat.h>

#include <algorithm>
#include <barrier>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "train_core.h"

namespace {

using train::PARAMETER_COUNT;

struct Options {
  std::string outDir = "nets";
  int epochs = 20;
  int batch = 16384;
  float lr = 0.001f;
  float lambda = 0.4f;
  float weightDecay = 0.01f;
  int threads = 0;
  uint64_t seed = 1;
  float valFraction = 0.01f;
  uint64_t maxPositions = 0;  // 0: all
  bool cosine = false;
  int scoreLimit = 3000;
  std::string resume;
  std::vector<std::string> data;
};

void usageLine(FILE* out) {
  fprintf(out,
          "usage: quillon-train [--out DIR] [--epochs N] [--batch N] [--lr X] [--lambda X] [--wd X] [--threads N]\n"
          "                     [--seed N] [--val-fraction X] [--max-positions N] [--cosine] [--score-limit CP]\n"
          "                     [--resume FILE] DATA...\n");
}

void help() {
  usageLine(stdout);
  printf(
      "Trains the evaluation network on files of 32-byte training records.\n"
      "  --out DIR            where the networks go (default nets)\n"
      "  --epochs N           passes over the training positions (default 20)\n"
      "  --batch N            positions a step (default 16384)\n"
      "  --lr X               AdamW learning rate (default 0.001)\n"
      "  --lambda X           weight of the game result against the score in the target (default 0.4)\n"
      "  --wd X               decoupled weight decay of the weights (default 0.01)\n"
      "  --threads N          worker threads (default: the hardware's)\n"
      "  --seed N             seed of the initial weights and the shuffles (default 1)\n"
      "  --val-fraction X     share of the positions held out for validation (default 0.01)\n"
      "  --max-positions N    load at most N sound positions (default all)\n"
      "  --cosine             cosine learning-rate schedule (default: x0.1 after 75%% of the epochs)\n"
      "  --score-limit CP     skip positions whose |score| is above CP (default 3000)\n"
      "  --resume FILE        start from a float checkpoint (OUTDIR/last.ckpt)\n");
}

bool parseInt(const char* text, long long low, long long high, long long& value) {
  char* end = nullptr;
  errno = 0;
  const long long v = strtoll(text, &end, 10);
  if (errno || end == text || *end || v < low || v > high) return false;
  value = v;
  return true;
}

bool parseFloat(const char* text, double low, double high, float& value) {
  char* end = nullptr;
  const double v = strtod(text, &end);
  if (end == text || *end || !(v >= low && v <= high)) return false;
  value = float(v);
  return true;
}

// Null on success, else the offending argument ("" when no data file is named).
const char* parseOptions(int argc, char** argv, Options& o, bool& wantHelp) {
  wantHelp = false;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (a[0] != '-' || a[1] == 0) {
      o.data.push_back(a);
      continue;
    }
    if (!strcmp(a, "--help") || !strcmp(a, "-h")) {
      wantHelp = true;
      return nullptr;
    }
    if (!strcmp(a, "--cosine")) {
      o.cosine = true;
      continue;
    }
    if (i + 1 >= argc) return a;
    const char* v = argv[++i];
    long long n = 0;
    bool ok = true;
    if (!strcmp(a, "--out")) o.outDir = v, ok = *v != 0;
    else if (!strcmp(a, "--resume")) o.resume = v, ok = *v != 0;
    else if (!strcmp(a, "--epochs")) ok = parseInt(v, 1, 100000, n), o.epochs = int(n);
    else if (!strcmp(a, "--batch")) ok = parseInt(v, 1, 1 << 24, n), o.batch = int(n);
    else if (!strcmp(a, "--threads")) ok = parseInt(v, 1, 1024, n), o.threads = int(n);
    else if (!strcmp(a, "--seed")) ok = parseInt(v, 0, INT64_MAX, n), o.seed = uint64_t(n);
    else if (!strcmp(a, "--max-positions")) ok = parseInt(v, 1, INT64_MAX, n), o.maxPositions = uint64_t(n);
    else if (!strcmp(a, "--score-limit")) ok = parseInt(v, 0, 32767, n), o.scoreLimit = int(n);
    else if (!strcmp(a, "--lr")) ok = parseFloat(v, 1e-9, 10, o.lr);
    else if (!strcmp(a, "--lambda")) ok = parseFloat(v, 0, 1, o.lambda);
    else if (!strcmp(a, "--wd")) ok = parseFloat(v, 0, 10, o.weightDecay);
    else if (!strcmp(a, "--val-fraction")) ok = parseFloat(v, 0, 0.5, o.valFraction);
    else return a;
    if (!ok) return v;
  }
  return o.data.empty() ? "" : nullptr;
}

// splitmix64: the weights' and shuffles' random numbers, the same on every machine.
struct Random {
  uint64_t state;
};
uint64_t nextRandom(Random& r) {
  uint64_t z = (r.state += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}
float uniform(Random& r, float bound) { return (float(nextRandom(r) >> 40) / float(1 << 24) * 2.0f - 1.0f) * bound; }
void shuffle(std::vector<uint32_t>& v, size_t begin, size_t end, Random& r) {
  for (size_t i = end; i > begin + 1; --i) std::swap(v[i - 1], v[begin + nextRandom(r) % (i - begin)]);
}

// The positions as the trainer keeps them: the mover's feature list (the other side's
// follows from it), packed one after another, and the target.
// A position's entry: where its list starts, its length and the target, together so
// that a batch's random reads miss the cache once for them.
struct Entry {
  uint64_t first;
  float target;
  uint32_t count;
};

struct Dataset {
  std::vector<uint16_t> features;
  std::vector<Entry> entries;
};

struct SkipReasons {
  const char* reason[32];
  uint64_t count[32];
  int n;
};
void noteSkip(SkipReasons& s, const char* reason) {
  for (int i = 0; i < s.n; ++i)
    if (!strcmp(s.reason[i], reason)) {
      ++s.count[i];
      return;
    }
  const int i = s.n < 32 ? s.n++ : 31;  // a 33rd reason joins the last
  s.reason[i] = reason;
  ++s.count[i];
}

// One thread's share of a chunk of records: its positions (lists numbered from its own
// start) and the records it skipped, with their place in the chunk.
struct DecodedPart {
  std::vector<Entry> entries;
  std::vector<uint32_t> recordOf;  // each entry's record in the chunk
  std::vector<uint16_t> features;
  std::vector<std::pair<uint32_t, const char*>> skips;
};

void decodeRecords(const Options& o, const TrainingRecord* records, size_t from, size_t to, DecodedPart& part) {
  part = DecodedPart{};
  part.entries.reserve(to - from);
  part.recordOf.reserve(to - from);
  part.features.reserve((to - from) * 24);
  for (size_t i = from; i < to; ++i) {
    TrainingPosition pos;
    const char* reason = unpackTrainingRecord(records[i], pos);
    if (!reason && std::abs(pos.score) > o.scoreLimit) reason = "score beyond the limit";
    if (reason) {
      part.skips.emplace_back(uint32_t(i), reason);
      continue;
    }
    train::PositionFeatures pf;
    train::positionFeatures(pos, pf);
    const uint16_t* mover = pos.side == 0 ? pf.white : pf.black;
    part.entries.push_back(Entry{part.features.size(), train::trainingTarget(pos, o.lambda), uint32_t(pf.count)});
    part.recordOf.push_back(uint32_t(i));
    part.features.insert(part.features.end(), mover, mover + pf.count);
  }
}

// Reads the files a chunk at a time, each chunk decoded over the threads and joined in
// record order, so that what is kept does not depend on the threads.
bool loadData(const Options& o, Dataset& data) {
  uint64_t records = 0;
  for (const std::string& path : o.data) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
      fprintf(stderr, "quillon-train: cannot read %s\n", path.c_str());
      return false;
    }
    records += uint64_t(st.st_size) / TRAINING_RECORD_BYTES;
  }
  if (o.maxPositions && records > o.maxPositions) records = o.maxPositions;
  // Reserved, not touched: only the pages written take memory.
  data.features.reserve(records * train::MAX_FEATURES);
  data.entries.reserve(records);
  SkipReasons skipped{};
  uint64_t cut = 0, read = 0;
  std::vector<TrainingRecord> chunk(size_t(1) << 20);
  std::vector<DecodedPart> parts(size_t(o.threads));
  bool full = false;
  for (size_t f = 0; f < o.data.size() && !full; ++f) {
    FILE* file = fopen(o.data[f].c_str(), "rb");
    if (!file) {
      fprintf(stderr, "quillon-train: cannot read %s\n", o.data[f].c_str());
      return false;
    }
    size_t got = 0;
    while (!full && (got = fread(chunk.data(), 1, chunk.size() * TRAINING_RECORD_BYTES, file)) > 0) {
      const size_t n = got / TRAINING_RECORD_BYTES;
      std::vector<std::thread> decoders;
      for (int k = 0; k < o.threads; ++k)
        decoders.emplace_back(
            [&, k] { decodeRecords(o, chunk.data(), n * k / o.threads, n * (k + 1) / o.threads, parts[k]); });
      for (std::thread& d : decoders) d.join();
      // Joined in order up to the position limit; the records after the last one kept
      // there count as unread.
      size_t used = n;
      for (const DecodedPart& part : parts) {
        if (full) break;
        for (size_t e = 0; e < part.entries.size(); ++e) {
          Entry entry = part.entries[e];
          const uint16_t* list = part.features.data() + entry.first;
          entry.first = data.features.size();
          data.entries.push_back(entry);
          data.features.insert(data.features.end(), list, list + entry.count);
          if (o.maxPositions && data.entries.size() >= o.maxPositions) {
            full = true;
            used = part.recordOf[e] + 1;
            break;
          }
        }
      }
      for (const DecodedPart& part : parts)
        for (const auto& skip : part.skips)
          if (skip.first < used) noteSkip(skipped, skip.second);
      read += used;
      // A short read ends the file; its bytes past the last whole record are a cut record.
      if (got % TRAINING_RECORD_BYTES) {
        if (!full) ++cut;
        break;
      }
    }
    fclose(file);
  }
  fprintf(stderr, "quillon-train: %llu records read, %zu positions kept\n", (unsigned long long)read,
          data.entries.size());
  if (cut) fprintf(stderr, "  skipped %llu cut record(s) at the end of a file\n", (unsigned long long)cut);
  for (int i = 0; i < skipped.n; ++i)
    fprintf(stderr, "  skipped %llu: %s\n", (unsigned long long)skipped.count[i], skipped.reason[i]);
  return true;
}

// AdamW state and the shared training state of one run.
struct Trainer {
  const Options* o;
  const Dataset* data;
  int threads;
  std::vector<float> params, m, v;
  std::vector<std::vector<float>> grads;  // one dense buffer a thread
  std::vector<uint32_t> order;            // training positions, then validation
  size_t trainCount, valCount;
  uint64_t stepsBefore;  // optimizer steps taken before this run (resumed)
  int startEpoch;
  // Per thread: squared errors summed over an epoch or a validation pass.
  std::vector<double> errorSum;
};

// One optimizer step as every thread works it out for itself.
struct Step {
  size_t batchBegin, batchSize;
  float lr;
  uint64_t number;  // steps taken before this one
};

void initialise(Trainer& t, uint64_t seed) {
  Random r{seed};
  t.params.assign(PARAMETER_COUNT, 0.0f);
  for (size_t i = 0; i < nnue::FT_WEIGHT_COUNT; ++i) t.params[train::FT_WEIGHTS + i] = uniform(r, 0.1f);
  for (int j = 0; j < 2 * nnue::HIDDEN; ++j) t.params[train::OUT_WEIGHTS + j] = uniform(r, 0.05f);
  t.m.assign(PARAMETER_COUNT, 0.0f);
  t.v.assign(PARAMETER_COUNT, 0.0f);
  t.stepsBefore = 0;
  t.startEpoch = 0;
}

// Float checkpoint: a magic word, the parameter count, epochs done, steps taken, then the
// parameters and both Adam moments as native floats.
constexpr uint32_t CHECKPOINT_MAGIC = 0x4b435451;  // "QTCK"

bool writeCheckpoint(const Trainer& t, const std::string& path, int epochsDone, uint64_t steps) {
  const std::string temporary = path + ".writing";
  FILE* f = fopen(temporary.c_str(), "wb");
  if (!f) return false;
  const uint64_t head[4] = {CHECKPOINT_MAGIC, PARAMETER_COUNT, uint64_t(epochsDone), steps};
  bool ok = fwrite(head, sizeof head, 1, f) == 1;
  for (const std::vector<float>* a : {&t.params, &t.m, &t.v})
    ok = ok && fwrite(a->data(), 4, a->size(), f) == a->size();
  if (fclose(f) != 0 || !ok || rename(temporary.c_str(), path.c_str()) != 0) {
    remove(temporary.c_str());
    return false;
  }
  return true;
}

bool readCheckpoint(Trainer& t, const std::string& path) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return false;
  uint64_t head[4];
  bool ok = fread(head, sizeof head, 1, f) == 1 && head[0] == CHECKPOINT_MAGIC && head[1] == PARAMETER_COUNT;
  for (std::vector<float>* a : {&t.params, &t.m, &t.v}) ok = ok && fread(a->data(), 4, a->size(), f) == a->size();
  fclose(f);
  if (!ok) return false;
  t.startEpoch = int(head[2]);
  t.stepsBefore = head[3];
  return true;
}

// A contiguous share of [0, n) for thread `index`, cut at multiples of 16.
void share(size_t n, int threads, int index, size_t& begin, size_t& end) {
  const size_t blocks = (n + 15) / 16;
  begin = std::min(n, blocks * index / threads * 16);
  end = std::min(n, blocks * (index + 1) / threads * 16);
}

// The thread's part of a batch: gradients into its own buffer.
void batchGradients(Trainer& t, const Step& s, int index) {
  size_t begin, end;
  share(s.batchSize, t.threads, index, begin, end);
  float* grad = t.grads[index].data();
  const float* params = t.params.data();
  const float scale = 1.0f / float(s.batchSize);
  const Dataset& d = *t.data;
  train::Scratch scratch;
  double errors = 0;
  // The positions are read in shuffled order: their entries and lists are fetched ahead.
  constexpr size_t ENTRY_AHEAD = 16, LIST_AHEAD = 4;
  const size_t from = s.batchBegin + begin, to = s.batchBegin + end;
  for (size_t k = from; k < to; ++k) {
    if (k + ENTRY_AHEAD < to) __builtin_prefetch(&d.entries[t.order[k + ENTRY_AHEAD]]);
    if (k + LIST_AHEAD < to) __builtin_prefetch(d.features.data() + d.entries[t.order[k + LIST_AHEAD]].first);
    const Entry& e = d.entries[t.order[k]];
    errors +=
        train::accumulateGradient(params, d.features.data() + e.first, int(e.count), e.target, scale, grad, scratch);
  }
  t.errorSum[index] += errors;
}

// AdamW over [from, to): the summed gradient is in g0, which is left zero for the next step.
struct Adam {
  float lr, decay, correction1, correction2, clip;
};
constexpr float BETA1 = 0.9f, BETA2 = 0.999f, EPSILON = 1e-8f;

void adamRange(float* __restrict params, float* __restrict m, float* __restrict v, float* __restrict g0, size_t from,
               size_t to, const Adam& a) {
  const float keep = 1.0f - a.decay;
  for (size_t i = from; i < to; ++i) {
    const float g = g0[i];
    g0[i] = 0.0f;
    m[i] = BETA1 * m[i] + (1 - BETA1) * g;
    v[i] = BETA2 * v[i] + (1 - BETA2) * g * g;
    const float w = params[i] * keep - a.lr * (m[i] * a.correction1) / (std::sqrt(v[i] * a.correction2) + EPSILON);
    params[i] = w < -a.clip ? -a.clip : w > a.clip ? a.clip : w;
  }
}

void addInto(float* __restrict sum, float* __restrict part, size_t from, size_t to) {
  for (size_t i = from; i < to; ++i) {
    sum[i] += part[i];
    part[i] = 0.0f;
  }
}

// The thread's share of the parameters: sums the threads' gradients (zeroing them for the
// next step), takes the AdamW step and clips each part to its bound so the quantised net fits.
void optimiserStep(Trainer& t, const Step& s, int index) {
  size_t begin, end;
  share(PARAMETER_COUNT, t.threads, index, begin, end);
  const double step = double(s.number + 1);
  Adam a;
  a.lr = s.lr;
  a.correction1 = float(1.0 / (1.0 - std::pow(double(BETA1), step)));
  a.correction2 = float(1.0 / (1.0 - std::pow(double(BETA2), step)));
  float* g0 = t.grads[0].data();
  for (int k = 1; k < t.threads; ++k) addInto(g0, t.grads[k].data(), begin, end);
  // Weight decay on the weights only, not on the biases.
  const struct {
    size_t from, to;
    bool decays;
    float clip;
  } ranges[] = {{train::FT_WEIGHTS, train::FT_BIASES, true, nnue::WEIGHT_CLIP},
                {train::FT_BIASES, train::OUT_WEIGHTS, false, nnue::WEIGHT_CLIP},
                {train::OUT_WEIGHTS, train::OUT_BIAS, true, nnue::OUTPUT_WEIGHT_CLIP},
                {train::OUT_BIAS, PARAMETER_COUNT, false, nnue::WEIGHT_CLIP}};
  for (const auto& r : ranges) {
    const size_t from = std::max(r.from, begin), to = std::min(r.to, end);
    a.decay = r.decays ? s.lr * t.o->weightDecay : 0.0f;
    a.clip = r.clip;
    if (from < to) adamRange(t.params.data(), t.m.data(), t.v.data(), g0, from, to, a);
  }
}

void validationErrors(Trainer& t, int index) {
  size_t begin, end;
  share(t.valCount, t.threads, index, begin, end);
  const Dataset& d = *t.data;
  train::Scratch scratch;
  double errors = 0;
  for (size_t k = t.trainCount + begin; k < t.trainCount + end; ++k) {
    const Entry& entry = d.entries[t.order[k]];
    const float y = train::forward(t.params.data(), d.features.data() + entry.first, int(entry.count), scratch);
    const float e = 1.0f / (1.0f + std::exp(-y)) - entry.target;
    errors += double(e) * e;
  }
  t.errorSum[index] = errors;
}

double sumErrors(Trainer& t) {
  double s = 0;
  for (double& e : t.errorSum) s += e, e = 0;
  return s;
}

std::string duration(double seconds) {
  const long s = long(seconds + 0.5);
  char text[32];
  if (s >= 3600) snprintf(text, sizeof text, "%ldh%02ldm%02lds", s / 3600, s / 60 % 60, s % 60);
  else snprintf(text, sizeof text, "%ldm%02lds", s / 60, s % 60);
  return text;
}

// The step's learning rate: cosine over all the epochs' steps (a resumed run carries on
// where it stopped), or the rate dropped tenfold for the last quarter of the epochs.
float learningRate(const Options& o, int epoch, size_t batch, size_t batches) {
  if (o.cosine) {
    const double done = (double(epoch) * double(batches) + double(batch)) / (double(o.epochs) * double(batches));
    return o.lr * 0.5f * float(1.0 + std::cos(M_PI * done));
  }
  return epoch >= o.epochs * 3 / 4 && o.epochs > 1 ? o.lr * 0.1f : o.lr;
}

// The quantised network against the float one on held-out positions, so that a quantisation
// fault shows at once.
void compareQuantised(const Trainer& t, const train::QuantisedNetwork& q) {
  const Dataset& d = *t.data;
  const size_t n = std::min<size_t>(t.valCount ? t.valCount : t.trainCount, 2000);
  const size_t from = t.valCount ? t.trainCount : 0;
  if (n == 0) return;
  train::Scratch scratch;
  double sumDiff = 0, maxDiff = 0, sumCp = 0;
  for (size_t k = from; k < from + n; ++k) {
    const Entry& e = d.entries[t.order[k]];
    const uint16_t* mover = d.features.data() + e.first;
    const double cp = double(train::forward(t.params.data(), mover, int(e.count), scratch)) * nnue::OUTPUT_SCALE;
    const double diff = std::fabs(cp - train::quantisedOutput(q, mover, int(e.count)));
    sumDiff += diff;
    sumCp += std::fabs(cp);
    maxDiff = std::max(maxDiff, diff);
  }
  fprintf(stderr,
          "quantised against float on %zu held-out positions: mean |diff| %.2f cp, max %.1f cp (mean |eval| %.0f cp)\n",
          n, sumDiff / double(n), maxDiff, sumCp / double(n));
}

bool writeQuantised(const Trainer& t, const std::string& path, uint32_t& checksum, bool compare) {
  std::unique_ptr<train::QuantisedNetwork> q(new train::QuantisedNetwork);
  train::quantiseNetwork(t.params.data(), *q);
  if (compare) compareQuantised(t, *q);
  if (!train::writeNetworkFile(path.c_str(), *q, checksum)) {
    fprintf(stderr, "quillon-train: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

using Clock = std::chrono::steady_clock;
double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Every thread runs this loop in step; thread 0 sets up each step and does the printing
// and writing between the barriers.
void worker(Trainer& t, std::barrier<>& sync, int index, bool& failed) {
  const Options& o = *t.o;
  const size_t batches = (t.trainCount + size_t(o.batch) - 1) / size_t(o.batch);
  uint64_t stepInRun = 0;
  Random r{t.o->seed ^ 0x5deece66dull};
  const Clock::time_point runStart = Clock::now();
  double trainSeconds = 0;
  uint64_t trained = 0;
  for (int epoch = t.startEpoch; epoch < o.epochs; ++epoch) {
    if (index == 0) {
      Random er{r.state + uint64_t(epoch) * 0x632be59bd9b4e019ull};
      shuffle(t.order, 0, t.trainCount, er);
    }
    const Clock::time_point epochStart = Clock::now();
    // Two barriers a step: the gradients are whole before the optimiser sums them, and the
    // step is taken before the next batch reads the weights.
    for (size_t b = 0; b < batches; ++b, ++stepInRun) {
      Step s;
      s.batchBegin = b * size_t(o.batch);
      s.batchSize = std::min(size_t(o.batch), t.trainCount - s.batchBegin);
      s.lr = learningRate(o, epoch, b, batches);
      s.number = t.stepsBefore + stepInRun;
      sync.arrive_and_wait();
      batchGradients(t, s, index);
      sync.arrive_and_wait();
      optimiserStep(t, s, index);
    }
    const double epochSeconds = secondsSince(epochStart);
    sync.arrive_and_wait();
    const double trainLoss = index == 0 ? sumErrors(t) / double(std::max<size_t>(t.trainCount, 1)) : 0;
    sync.arrive_and_wait();
    validationErrors(t, index);
    sync.arrive_and_wait();
    if (index == 0) {
      const double valLoss = t.valCount ? sumErrors(t) / double(t.valCount) : 0;
      trainSeconds += epochSeconds;
      trained += t.trainCount;
      const double elapsed = secondsSince(runStart);
      const double left = elapsed / double(epoch + 1 - t.startEpoch) * double(o.epochs - epoch - 1);
      fprintf(stderr, "epoch %d/%d  train %.6f  val %.6f  %.0f pos/s  elapsed %s  left %s\n", epoch + 1, o.epochs,
              trainLoss, valLoss, double(t.trainCount) / std::max(epochSeconds, 1e-9), duration(elapsed).c_str(),
              duration(left).c_str());
      uint32_t checksum;
      const std::string name = o.outDir + "/epoch-" + std::to_string(epoch + 1) + ".nnue";
      if (!writeQuantised(t, name, checksum, false) ||
          !writeCheckpoint(t, o.outDir + "/last.ckpt", epoch + 1, t.stepsBefore + stepInRun)) {
        if (!failed) fprintf(stderr, "quillon-train: cannot write a checkpoint in %s\n", o.outDir.c_str());
        failed = true;
      }
      if (epoch + 1 == o.epochs)
        fprintf(stderr, "trained %llu positions in %s: %.0f pos/s\n", (unsigned long long)trained,
                duration(trainSeconds).c_str(), double(trained) / std::max(trainSeconds, 1e-9));
    }
    sync.arrive_and_wait();
    if (failed) return;
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  bool wantHelp = false;
  if (const char* bad = parseOptions(argc, argv, o, wantHelp)) {
    if (*bad) fprintf(stderr, "quillon-train: bad argument %s\n", bad);
    else fprintf(stderr, "quillon-train: no data file\n");
    usageLine(stderr);
    return 2;
  }
  if (wantHelp) {
    help();
    return 0;
  }
  if (o.threads == 0) o.threads = int(std::max(1u, std::thread::hardware_concurrency()));
  if (mkdir(o.outDir.c_str(), 0777) != 0 && errno != EEXIST) {
    fprintf(stderr, "quillon-train: cannot make %s\n", o.outDir.c_str());
    return 1;
  }

  Dataset data;
  const Clock::time_point loadStart = Clock::now();
  if (!loadData(o, data)) return 1;
  const size_t n = data.entries.size();
  if (n == 0 || n > UINT32_MAX) {
    fprintf(stderr, "quillon-train: %s\n", n ? "too many positions" : "no positions to train on");
    return 1;
  }
  fprintf(stderr, "loaded in %.1f s, %.0f MB of positions\n", secondsSince(loadStart),
          double(data.features.size() * 2 + n * sizeof(Entry)) / 1e6);

  Trainer t{};
  t.o = &o;
  t.data = &data;
  t.threads = o.threads;
  initialise(t, o.seed);
  if (!o.resume.empty()) {
    if (!readCheckpoint(t, o.resume)) {
      fprintf(stderr, "quillon-train: cannot resume from %s\n", o.resume.c_str());
      return 1;
    }
    fprintf(stderr, "resumed from %s after epoch %d\n", o.resume.c_str(), t.startEpoch);
  }
  t.order.resize(n);
  for (size_t i = 0; i < n; ++i) t.order[i] = uint32_t(i);
  Random split{o.seed * 0x2545f4914f6cdd1dull + 7};
  shuffle(t.order, 0, n, split);
  t.valCount = size_t(std::llround(double(n) * o.valFraction));
  if (o.valFraction > 0 && t.valCount == 0 && n > 1) t.valCount = 1;
  if (t.valCount >= n) t.valCount = n - 1;
  t.trainCount = n - t.valCount;
  t.grads.assign(size_t(o.threads), std::vector<float>(PARAMETER_COUNT, 0.0f));
  t.errorSum.assign(size_t(o.threads), 0.0);
  fprintf(stderr, "training on %zu positions, validating on %zu, %d threads, batch %d, %d epochs\n", t.trainCount,
          t.valCount, o.threads, o.batch, o.epochs);

  bool failed = false;
  std::barrier<> sync(o.threads);
  std::vector<std::thread> pool;
  for (int i = 1; i < o.threads; ++i) pool.emplace_back([&t, &sync, i, &failed] { worker(t, sync, i, failed); });
  worker(t, sync, 0, failed);
  for (std::thread& th : pool) th.join();
  if (failed) return 1;

  uint32_t checksum = 0;
  const std::string temporary = o.outDir + "/final.nnue";
  if (!writeQuantised(t, temporary, checksum, true)) return 1;
  char name[32];
  snprintf(name, sizeof name, "/quillon-%08x.nnue", checksum);
  const std::string path = o.outDir + name;
  if (rename(temporary.c_str(), path.c_str()) != 0) {
    fprintf(stderr, "quillon-train: cannot write %s\n", path.c_str());
    return 1;
  }
  printf("%s\n", path.c_str());
  return 0;
}

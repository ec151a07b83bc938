// main() for every benchmark program: runs the registered benchmarks and prints,
// for each pair "NAME/ours" and "NAME/ref", one line
//   NAME ours=<ns> ref=<ns> ratio=<ours/ref>
// A benchmark without a partner is printed as "NAME ours=<ns>". One that reports the
// counters ours_median_ns and ref_median_ns (both sides timed in turn) is printed
// from those.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

class CompareReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
            std::string name = run.benchmark_name();
            // A benchmark that times both sides itself, in turn, reports their medians.
            auto ours = run.counters.find("ours_median_ns"), ref = run.counters.find("ref_median_ns");
            if (ours != run.counters.end() && ref != run.counters.end()) {
                const std::string base = name.substr(0, name.find('/'));
                m_order.push_back(base);
                m_ours[base] = ours->second.value;
                m_ref[base] = ref->second.value;
                continue;
            }
            double ns = run.GetAdjustedRealTime();  // time unit is set to ns below
            auto slash = name.rfind('/');
            if (slash == std::string::npos) {
                m_order.push_back(name);
                m_ours[name] = ns;
                continue;
            }
            std::string base = name.substr(0, slash);
            std::string side = name.substr(slash + 1);
            if (!m_ours.count(base) && !m_ref.count(base)) m_order.push_back(base);
            if (side == "ref") m_ref[base] = ns; else m_ours[base] = ns;
        }
    }
    void Finalize() override {
        for (const std::string& base : m_order) {
            auto o = m_ours.find(base);
            auto r = m_ref.find(base);
            if (o != m_ours.end() && r != m_ref.end() && r->second > 0)
                std::printf("%s ours=%.0f ref=%.0f ratio=%.3f\n", base.c_str(), o->second, r->second,
                            o->second / r->second);
            else if (o != m_ours.end())
                std::printf("%s ours=%.0f\n", base.c_str(), o->second);
        }
        std::fflush(stdout);
    }

private:
    std::vector<std::string> m_order;
    std::map<std::string, double> m_ours, m_ref;
};

}  // namespace

// A benchmark program that times fresh processes may be its own child: it defines this,
// which ends the process when the arguments ask for a child and returns otherwise.
void BenchChildMain(int argc, char** argv) __attribute__((weak));

int main(int argc, char** argv) {
    if (BenchChildMain) BenchChildMain(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    CompareReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

// krdata tone / voice: WAVE files and voice files of the sample data's kind.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/krdata/command.h"
#include "tools/sample/sample_builder.h"
#include "tools/sample/sample_list.h"
#include "tools/writers/archive_writer.h"
#include "tools/writers/voice_writer.h"
#include "tools/writers/wave_writer.h"

namespace {

// key=value words into an asset's options; false (with a message) for anything else.
bool Options(const krdata::Args& args, size_t from, krsample::Asset* a) {
    // The keys shared by tone and voice. The message below spells them out again, so a new key
    // belongs in both places.
    static const char* kKeys[] = {"secs", "rate", "ch", "fmt", "loop", "base"};
    for (size_t i = from; i < args.size(); ++i) {
        const size_t eq = args[i].find('=');
        // A word without "=" gets an empty key, which matches nothing in kKeys and so is refused.
        const std::string key = eq == std::string::npos ? "" : args[i].substr(0, eq);
        bool known = false;
        for (const char* k : kKeys) known = known || key == k;
        if (!known) {
            krdata::Fail("unknown option %s (secs= rate= ch= fmt= loop= base=)", args[i].c_str());
            return false;
        }
        // A known key means that "=" was found, so eq is valid here. "secs=2" stores "2" under
        // secs, and a repeated key overwrites the earlier value. Values are stored as text,
        // unchecked.
        a->options[key] = args[i].substr(eq + 1);
    }
    return true;
}

}  // namespace

KRDATA_COMMAND(RunTone, "tone", "OUT.wav [secs=S] [rate=R] [ch=1|2] [fmt=pcm16|pcm8|ima|silent] [loop=S] [base=HZ]",
               "writes a short tune as a WAVE file (a loop point S seconds in with loop=)") {
    if (args.empty()) return krdata::Usage("tone");
    krsample::Asset a;
    a.name = args[0];
    // Options has already printed its message, so only the exit code is left to give.
    if (!Options(args, 1, &a)) return 2;
    const std::string fmt = a.Option("fmt", "pcm16");
    if (fmt != "pcm16" && fmt != "pcm8" && fmt != "ima" && fmt != "silent") return krdata::Fail("unknown fmt %s", fmt.c_str());
    // Tests whether the key is present and not its value, so even loop=0 is refused with ima.
    if (fmt == "ima" && a.options.count("loop")) return krdata::Fail("loop points are for PCM files");
    if (!krw::WriteBytes(args[0], krsample::BuildToneWave(a, 0, false))) return krdata::Fail("cannot write %s", args[0].c_str());
    std::printf("%s\n", args[0].c_str());
    return 0;
}

KRDATA_COMMAND(RunVoice, "voice", "OUT.vwf (IN.wav | [secs=S] [rate=R] [base=HZ])",
               "writes a voice file from a 16-bit PCM WAVE, or a voice-like tone") {
    if (args.empty()) return krdata::Usage("voice");
    std::vector<uint8_t> bytes;
    // One further word without "=" is the WAVE to convert: "in.wav" is read as a file, while
    // "secs=2", or no word at all, makes a tone. A path that contains "=" is therefore taken for
    // an option.
    if (args.size() == 2 && args[1].find('=') == std::string::npos) {
        std::vector<int16_t> samples;
        bool stereo = false;
        uint32_t rate = 0;
        std::ifstream in(args[1], std::ios::binary);
        const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), {});
        // The iterators read the stream's buffer directly and leave eof unset after a normal read.
        // A failed open has set the fail flag, and that is what is caught here; file is then
        // empty.
        if (!in.eof() && in.fail()) return krdata::Fail("cannot read %s", args[1].c_str());
        if (!krw::ReadPcm16Wave(file, &samples, &stereo, &rate))
            return krdata::Fail("%s is not a 16-bit PCM WAVE file", args[1].c_str());
        if (samples.size() < 2) return krdata::Fail("%s: a voice needs at least two samples", args[1].c_str());
        bytes = krw::EncodeVoice(samples.data(), samples.size(), stereo, rate);
    } else {
        krsample::Asset a;
        a.name = args[0];
        if (!Options(args, 1, &a)) return 2;
        bytes = krsample::BuildVoice(a, 0);
    }
    // Both branches meet here with finished bytes, so refused input never touches OUT.
    if (!krw::WriteBytes(args[0], bytes)) return krdata::Fail("cannot write %s", args[0].c_str());
    std::printf("%s\n", args[0].c_str());
    return 0;
}

// libFuzzer target for the resume description "resume.ini": the input is
// read as the start page reads it, saved in the form the resume save
// writes, read back and saved again; the two texts are equal.
#include <inttypes.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include "frontend/frontend.h"
#include "frontend/window_handles.h"
#include "tools/fuzz_common.h"

static std::string saved_text(const resume_info& r)
{
    char buf[128];
    int n = snprintf(buf, sizeof buf, "mission=%d\nscore=%u\nsaved=%lld\n", r.mission, r.score, (long long)r.saved);
    return std::string(buf, (size_t)n);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    snprintf(pref_dir, sizeof pref_dir, "%s/", fuzz_dir().c_str());
    const std::string path = fuzz_dir() + "/resume.ini";
    if (!fuzz_write(path, data, size)) return 0;
    resume_info info;
    if (!fe_resume_info(&info)) return 0;
    const std::string one = saved_text(info);
    if (!fuzz_write(path, one.data(), one.size())) abort();
    resume_info again;
    if (!fe_resume_info(&again)) abort();
    if (saved_text(again) != one) {
        fprintf(stderr, "the resume description changed on a round trip\n");
        abort();
    }
    return 0;
}

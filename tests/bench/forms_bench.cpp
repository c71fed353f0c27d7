// Building the setup model grows with the number of questions, not with its square.
#include "engine/forms/form_set_parser.h"
#include "engine/text/languages.h"
#include "tests/bench/bench.h"
#include "tests/firmware/machine.h"
#include "tests/host/support/form_driver.h"

#include <string>

namespace {

constexpr EFI_GUID BenchFormSet = "B3C4D5E6-F708-4192-A3B4-C5D6E7F80912"_guid;
constexpr uint16_t QuestionsPerForm = 20;

// `forms` forms of one-of questions, each under a condition on the question before it.
std::vector<uint8_t> FormSetOf(uint16_t forms)
{
    ifr::Builder ops;
    const auto questions = static_cast<uint16_t>(forms * QuestionsPerForm);
    ops.FormSet(BenchFormSet, 1).VarStore(1, questions, "BenchStore");
    ops.Form(1, 2);
    for (uint16_t form = 2; form <= forms; ++form)
        ops.Ref({.prompt = 3, .id = static_cast<EFI_QUESTION_ID>(0x8000 + form)}, form);
    ops.End();
    for (uint16_t form = 2; form <= forms + 1; ++form) {
        ops.Form(form, 2);
        for (uint16_t i = 0; i < QuestionsPerForm; ++i) {
            const auto id = static_cast<uint16_t>((form - 2) * QuestionsPerForm + i + 1);
            ops.SuppressIf().EqIdVal(static_cast<EFI_QUESTION_ID>(id > 1 ? id - 1 : 1), 3);
            ops.OneOf({.prompt = 3, .id = id, .varStore = 1, .offset = static_cast<uint16_t>(id - 1)})
                .Option(4, 0x10, EFI_IFR_TYPE_NUM_SIZE_8, 0)
                .Option(5, 0, EFI_IFR_TYPE_NUM_SIZE_8, 1)
                .Option(6, 0, EFI_IFR_TYPE_NUM_SIZE_8, 2)
                .End()
                .End();
        }
        ops.End();
    }
    ops.End();
    std::vector<std::u16string> texts = {u"Bench", u"Form", u"Question", u"Zero", u"One", u"Two"};
    return ifr::PackageList(BenchFormSet, {ops.Package(), ifr::StringPackage("en-US", texts)});
}

double BuildSeconds(uint16_t forms)
{
    sim::FormDriver driver{static_cast<uint8_t>(forms)};
    driver.buffer.assign(size_t{forms} * QuestionsPerForm, 0);
    driver.Publish(FormSetOf(forms));
    const double seconds = MeasureSeconds([] { BuildSetupModel(); });
    FreeSetupModel();
    driver.Remove();
    return seconds;
}

} // namespace

void RunBenchmark()
{
    if (EFI_ERROR(sim::StartDriver()))
        return;
    InitLanguageTable();
    const double small = BuildSeconds(10);
    const double large = BuildSeconds(100);
    ReportFigure("forms.model_of_2000_questions_over_200", large / small, 12);
}

#include "frontend/profiles/profile_paths.h"

#include "common/format.h"

WideString ProfileListLine(const EFI_TIME& time, bool isFolder, uint64_t size, const char16_t* name)
{
    char16_t date[32] = {};
    FormatWideString(std::span{date}, u"%02d/%02d/%d %02d:%02d", time.Month, time.Day, time.Year, time.Hour,
                     time.Minute);
    char16_t line[ProfilePathCharacters] = {};
    if (isFolder)
        FormatWideString(std::span{line}, u"%s          %s        %s", date, u"<DIR>", name ? name : u"");
    else
        FormatWideString(std::span{line}, u"%s     %10d        %s", date, static_cast<uint32_t>(size),
                         name ? name : u"");
    return WideString::Copy(ViewOf(line));
}

bool LeaveProfileFolder(char16_t* path)
{
    if (!path)
        return false;
    size_t length = ViewOf(path).size();
    if (length == 0 || path[length - 1] != u'\\')
        return false;
    // The backslash before the last folder; at the volume's root there is none, and the path stays.
    size_t cut = length - 1;
    while (cut > 0 && path[cut - 1] != u'\\')
        --cut;
    if (cut == 0)
        return true;
    path[cut] = 0;
    return true;
}

bool EnterProfileFolder(char16_t* path, const char16_t* folder)
{
    if (!path || !folder || !*folder)
        return false;
    const size_t length = ViewOf(path).size();
    const size_t added = ViewOf(folder).size();
    if (length + added + 1 >= ProfilePathCharacters)
        return false;
    for (size_t i = 0; i < added; ++i)
        path[length + i] = folder[i];
    path[length + added] = u'\\';
    path[length + added + 1] = 0;
    return true;
}

bool IsPlainFileName(const char16_t* name)
{
    if (!name || !*name)
        return false;
    const WideView text = ViewOf(name);
    if (text == WideView{u"."} || text == WideView{u".."})
        return false;
    for (const char16_t c : text) {
        if (c < 0x20)
            return false;
        for (const char16_t reserved : WideView{u"\\/:*?\"<>|"})
            if (c == reserved)
                return false;
    }
    return true;
}

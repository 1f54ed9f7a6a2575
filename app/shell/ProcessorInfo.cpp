#include "app/shell/ProcessorInfo.h"

#include <QFile>
#include <QList>
#include <QSet>

#include <sys/utsname.h>
#include <unistd.h>

namespace {

// Each feature with the /proc/cpuinfo flags that announce it (any of them) on its architecture.
struct Feature
{
    const char* name;
    const char* x86Flags;
    const char* armFlags;
};

const Feature kFeatures[] = {
    { "PF_ARM_64BIT_LOADSTORE_ATOMIC", nullptr, "atomics lse" },
    { "PF_ARM_DIVIDE_INSTRUCTION_AVAILABLE", nullptr, "idiva idivt" },
    { "PF_ARM_EXTERNAL_CACHE_AVAILABLE", nullptr, nullptr },
    { "PF_ARM_FMAC_INSTRUCTIONS_AVAILABLE", nullptr, "vfpv4 asimd" },
    { "PF_ARM_VFP_32_REGISTERS_AVAILABLE", nullptr, "vfpd32 fp" },
    { "PF_3DNOW_INSTRUCTIONS_AVAILABLE", "3dnow", nullptr },
    { "PF_CHANNELS_ENABLED", nullptr, nullptr },
    { "PF_COMPARE_EXCHANGE_DOUBLE", "cx8", nullptr },
    { "PF_COMPARE_EXCHANGE128", "cx16", "atomics" },
    { "PF_COMPARE64_EXCHANGE128", nullptr, nullptr },
    { "PF_FASTFAIL_AVAILABLE", nullptr, nullptr },
    { "PF_FLOATING_POINT_EMULATED", nullptr, nullptr },
    { "PF_FLOATING_POINT_PRECISION_ERRATA", nullptr, nullptr },
    { "PF_MMX_INSTRUCTIONS_AVAILABLE", "mmx", nullptr },
    { "PF_NX_ENABLED", "nx", nullptr },
    { "PF_PAE_ENABLED", "pae", nullptr },
    { "PF_RDTSC_INSTRUCTION_AVAILABLE", "tsc", nullptr },
    { "PF_RDWRFSGSBASE_AVAILABLE", "fsgsbase", nullptr },
    { "PF_SECOND_LEVEL_ADDRESS_TRANSLATION", "ept npt", nullptr },
    { "PF_SSE3_INSTRUCTIONS_AVAILABLE", "pni", nullptr },
    { "PF_VIRT_FIRMWARE_ENABLED", "hypervisor", nullptr },
    { "PF_XMMI_INSTRUCTIONS_AVAILABLE", "sse", nullptr },
    { "PF_XMMI64_INSTRUCTIONS_AVAILABLE", "sse2", nullptr },
    { "PF_XSAVE_ENABLED", "xsave", nullptr },
};

int architectureNumber(const QByteArray& machine)
{
    if (machine == "x86_64")
        return 9;
    if (machine == "aarch64")
        return 12;
    if (machine.startsWith("arm"))
        return 5;
    if (machine == "ia64")
        return 6;
    return 0;
}

} // namespace

ProcessorInfo ProcessorInfo::read()
{
    QFile file(QStringLiteral("/proc/cpuinfo"));
    QByteArray cpuinfo;
    if (file.open(QIODevice::ReadOnly))
        cpuinfo = file.readAll();
    struct utsname name {};
    ::uname(&name);
    ProcessorInfo info = parse(cpuinfo, QByteArray(name.machine));
    info.pageSize = ::sysconf(_SC_PAGESIZE);
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    if (online > 0)
        info.numberOfProcessors = int(online);
    return info;
}

ProcessorInfo ProcessorInfo::parse(const QByteArray& cpuinfo, const QByteArray& machine)
{
    ProcessorInfo info;
    info.architecture = architectureNumber(machine);
    info.minimumApplicationAddress = 0x10000;
    info.maximumApplicationAddress = sizeof(void*) == 8 ? quintptr(0x7fffffffefffULL) : quintptr(0xbfffefffUL);

    QSet<QByteArray> flags;
    bool firstProcessor = true;
    for (const QByteArray& rawLine : cpuinfo.split('\n')) {
        const int colon = rawLine.indexOf(':');
        if (colon < 0) {
            if (rawLine.trimmed().isEmpty() && info.numberOfProcessors > 0)
                firstProcessor = false;
            continue;
        }
        const QByteArray key = rawLine.left(colon).trimmed();
        const QByteArray value = rawLine.mid(colon + 1).trimmed();
        if (key == "processor") {
            ++info.numberOfProcessors;
            if (info.numberOfProcessors <= 64)
                info.activeProcessorMask |= quint64(1) << (info.numberOfProcessors - 1);
            continue;
        }
        if (!firstProcessor)
            continue;
        if (key == "vendor_id" || key == "CPU implementer")
            info.oemId = QString::fromLatin1(value);
        else if (key == "cpu family")
            info.family = value.toInt();
        else if (key == "model")
            info.model = value.toInt();
        else if (key == "stepping")
            info.stepping = value.toInt();
        else if (key == "flags" || key == "Features") {
            for (const QByteArray& flag : value.split(' ')) {
                if (!flag.isEmpty())
                    flags.insert(flag);
            }
        }
    }

    const bool arm = info.architecture == 5 || info.architecture == 12;
    info.processorLevel = info.family;
    info.processorRevision = ((info.model & 0xff) << 8) | (info.stepping & 0xff);
    info.processorType = arm ? 0 : (info.family >= 6 || info.family == 0 ? 8664 : 586);
    if (info.architecture == 0)
        info.processorType = 586;

    for (const Feature& feature : kFeatures) {
        const char* announcing = arm ? feature.armFlags : feature.x86Flags;
        bool available = false;
        if (announcing) {
            for (const QByteArray& flag : QByteArray(announcing).split(' '))
                available = available || flags.contains(flag);
        }
        info.features.append({ feature.name, available });
    }
    return info;
}

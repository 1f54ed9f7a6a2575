#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

#include <utility>

// What the graphics profile records of the processor, read from /proc/cpuinfo and the system.
struct ProcessorInfo
{
    // Architecture numbering of the processor record: 0 x86, 5 ARM, 6 IA-64, 9 x86-64, 12 ARM64.
    int architecture = 0;
    QString oemId;
    int numberOfProcessors = 0;
    long pageSize = 0;
    int processorType = 0;
    quintptr minimumApplicationAddress = 0;
    quintptr maximumApplicationAddress = 0;
    quint64 activeProcessorMask = 0;
    int processorLevel = 0;
    int processorRevision = 0;
    int family = 0;
    int model = 0;
    int stepping = 0;
    // The processor features, in their fixed order, with their availability.
    QVector<std::pair<const char*, bool>> features;

    static ProcessorInfo read();
    static ProcessorInfo parse(const QByteArray& cpuinfo, const QByteArray& machine);
};

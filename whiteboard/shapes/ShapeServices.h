#pragma once

class ImageCache;
class WorkerExecutorPool;

// What shape models use outside themselves: the workers that decode pictures (and read a board's
// items) and the table of downloaded pictures. The program hands in its process-wide ones; a
// test hands in its own cache, so that no case depends on what another left behind.
struct ShapeServices
{
    WorkerExecutorPool* workers = nullptr;
    ImageCache* pictures = nullptr;

    // The process's worker pool and picture cache.
    static ShapeServices processWide();
};

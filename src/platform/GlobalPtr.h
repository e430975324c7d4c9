// Process-wide holders: the one live instance of a service, lazily created heap objects and
// released interfaces. Each raises its own empty error type when used while empty.
#pragma once

#include <memory>

// The common base of the holders' error types, so that the top level can name them.
struct HolderError {};

// Holds the one registered instance of T. The instance's constructor calls Register(this) and
// its destructor Unregister(this); at process end a still-registered instance is deleted.
template <class T> class GlobalPtr {
public:
    struct error : HolderError {};

    static void Register(T* p) { slot().p = p; }
    static void Unregister(T* p) {
        if (slot().p == p) slot().p = nullptr;
    }
    static bool Exists() { return slot().p != nullptr; }
    static T* Get() {
        if (!slot().p) throw error{};
        return slot().p;
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Exists(); }

private:
    struct Slot {
        T* p = nullptr;
        ~Slot() {
            // The destructor of T unregisters itself; take the pointer first.
            T* q = p;
            p = nullptr;
            delete q;
        }
    };
    static Slot& slot() {
        static Slot s;
        return s;
    }
};

// Owns a heap object created on first need through Create(); raises error when used empty.
template <class T> class AutoPtr {
public:
    struct error : HolderError {};

    AutoPtr() = default;
    AutoPtr(const AutoPtr&) = delete;
    AutoPtr& operator=(const AutoPtr&) = delete;

    T* Create() {
        if (!m_p) m_p = std::make_unique<T>();
        return m_p.get();
    }
    void Reset() { m_p.reset(); }
    bool IsEmpty() const { return !m_p; }
    T* Get() const {
        if (!m_p) throw error{};
        return m_p.get();
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }

private:
    std::unique_ptr<T> m_p;
};

// Holds one reference-counted interface (anything with Release()) and releases it when
// destroyed; raises error when used while null.
template <class I> class CAutoRelease {
public:
    struct error : HolderError {};

    CAutoRelease() = default;
    explicit CAutoRelease(I* p) : m_p(p) {}
    CAutoRelease(const CAutoRelease&) = delete;
    CAutoRelease& operator=(const CAutoRelease&) = delete;
    ~CAutoRelease() { Release(); }

    void Attach(I* p) {
        Release();
        m_p = p;
    }
    void Release() {
        if (m_p) {
            I* p = m_p;
            m_p = nullptr;
            p->Release();
        }
    }
    bool IsNull() const { return m_p == nullptr; }
    I* Get() const {
        if (!m_p) throw error{};
        return m_p;
    }
    I* operator->() const { return Get(); }

private:
    I* m_p = nullptr;
};

#pragma once
// ParticleSnow: the ready-made falling-snow effect. Flakes are born along a line at the
// node's position (by default above the top edge of the window, across its width), drift
// down with a little sideways sway and fade out at the end of their life. Deterministic:
// its generator is seeded once from engine::Random when the node is made, and it advances
// only with the frame's dt (update, every frame while running). Flakes are drawn as small
// soft white squares in the node's space. Made by create(), owned by its parent.

#include <cstdint>
#include <random>
#include <vector>

#include "engine/Node.h"

namespace engine {

class ParticleSnow : public Node {
public:
    static constexpr unsigned kDefaultTotalParticles = 700;

    static ParticleSnow* create();
    static ParticleSnow* createWithTotalParticles(unsigned total);
    bool init() override;
    bool init(unsigned totalParticles);

    // Flakes born per second (default: total / mean life, so the count levels off at the
    // total). The count alive never exceeds the total.
    float getEmissionRate() const { return m_emissionRate; }
    void setEmissionRate(float perSecond) { m_emissionRate = perSecond > 0 ? perSecond : 0; }
    unsigned getTotalParticles() const { return m_totalParticles; }
    void setTotalParticles(unsigned total);
    std::size_t getParticleCount() const { return m_particles.size(); }
    // Half the width (x) and height (y) of the birth area around the position.
    const Vec2& getPosVar() const { return m_posVar; }
    void setPosVar(const Vec2& posVar) { m_posVar = posVar; }
    // Seconds a flake lives, mean and spread.
    float getLife() const { return m_life; }
    void setLife(float seconds) { m_life = seconds; }
    // Stops making new flakes (those alive fall on).
    void stopSystem() { m_active = false; }
    bool isActive() const { return m_active; }

    void onEnter() override;
    void update(float dt) override;
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

private:
    struct Particle {
        Vec2 position;  // node space, design units
        Vec2 velocity;  // design units per second
        float size = 4;
        float age = 0;
        float life = 1;
        float swayPhase = 0;
    };
    float uniform(float low, float high);
    void emit();

    std::vector<Particle> m_particles;
    std::minstd_rand m_generator;
    unsigned m_totalParticles = kDefaultTotalParticles;
    float m_emissionRate = 0;
    float m_emitDebt = 0;
    float m_life = 4.5f;
    float m_lifeVar = 1;
    Vec2 m_posVar;
    bool m_active = true;
};

}  // namespace engine

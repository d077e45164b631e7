/*
 * Simulates falling snow as square flakes that live in the node's own coordinates. init() spreads
 * the source across the window's width just above its top edge; update() ages, moves and removes
 * flakes and then adds new ones at a steady rate; draw() fills one faded rectangle for each
 * visible flake. Randomness comes from a private generator seeded once from Random.
 */
#include "engine/ParticleSnow.h"

#include <algorithm>
#include <cmath>

#include "engine/Director.h"
#include "engine/Random.h"
#include "engine/Renderer.h"

namespace engine {

ParticleSnow* ParticleSnow::create() {
    return createAutoreleased<ParticleSnow>();
}

ParticleSnow* ParticleSnow::createWithTotalParticles(unsigned total) {
    return createAutoreleased<ParticleSnow>(total);
}

bool ParticleSnow::init() {
    return init(kDefaultTotalParticles);
}

bool ParticleSnow::init(unsigned totalParticles) {
    if (!Node::init()) return false;
    // One draw from the game's generator: runs stay deterministic under a fixed seed, and
    // the flakes do not shift the game's own sequence every frame.
    m_generator.seed(std::uint32_t(Random::next()) | 1u);
    setTotalParticles(totalParticles);
    // At this rate births balance deaths near the cap: 100 flakes living 5 s need 20 a second.
    m_emissionRate = float(m_totalParticles) / m_life;
    const Size win = Director::getInstance().getWinSize();
    setPosition(win.width / 2, win.height + 10);
    m_posVar = Vec2(win.width / 2, 0);
    return true;
}

void ParticleSnow::setTotalParticles(unsigned total) {
    m_totalParticles = total;
    if (m_particles.size() > total) m_particles.resize(total);
    m_particles.reserve(total);
}

float ParticleSnow::uniform(float low, float high) {
    std::uniform_real_distribution<float> distribution(low, high);
    return distribution(m_generator);
}

void ParticleSnow::emit() {
    Particle p;
    p.position = Vec2(uniform(-m_posVar.x, m_posVar.x), uniform(-m_posVar.y, m_posVar.y));
    p.velocity = Vec2(uniform(-10, 10), -uniform(60, 130));
    p.size = uniform(2, 6);
    // The floor keeps a lifetime positive when m_lifeVar reaches m_life.
    p.life = std::max(0.1f, m_life + uniform(-m_lifeVar, m_lifeVar));
    p.swayPhase = uniform(0, 2 * kPi);
    m_particles.push_back(p);
}

void ParticleSnow::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void ParticleSnow::update(float dt) {
    if (dt <= 0) return;
    for (std::size_t i = 0; i < m_particles.size();) {
        Particle& p = m_particles[i];
        p.age += dt;
        if (p.age >= p.life) {
            // The last flake fills the gap and i stays put, so that the moved flake is updated in
            // this pass too.
            p = m_particles.back();
            m_particles.pop_back();
            continue;
        }
        p.position += p.velocity * dt;
        // The sway is a speed of up to 15 units a second; over time it swings a flake about 10
        // units (15 / 1.5) to either side.
        p.position.x += std::sin(p.swayPhase + p.age * 1.5f) * 15 * dt;
        ++i;
    }
    if (!m_active) return;
    // Fractions of a birth carry over: at 20 a second and 0.016 s steps, 0.32 is added each time
    // and the fourth step emits a flake, leaving 0.28.
    m_emitDebt += m_emissionRate * dt;
    while (m_emitDebt >= 1 && m_particles.size() < m_totalParticles) {
        emit();
        m_emitDebt -= 1;
    }
    // At the cap, births wait for room instead of piling up.
    m_emitDebt = std::min(m_emitDebt, 1.0f);
}

void ParticleSnow::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    const std::uint8_t opacity = getOpacity();
    for (const Particle& p : m_particles) {
        // Fade in over the first half second and out over the last second of life.
        float fade = std::min({1.0f, p.age / 0.5f, (p.life - p.age) / 1.0f});
        // At age 0.25 s of a 5 s life, fade is 0.5 and alpha 115 at full opacity.
        auto alpha = std::uint8_t(std::clamp(fade, 0.0f, 1.0f) * 230 * opacity / 255);
        if (alpha == 0) continue;
        renderer.fillRect(
            Rect(p.position.x - p.size / 2, p.position.y - p.size / 2, p.size, p.size), nodeToWorld,
            {255, 255, 255, alpha});
    }
}

}  // namespace engine
